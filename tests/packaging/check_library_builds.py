#!/usr/bin/python3
"""Builds the component's library the ways another project takes it, and the README's
program against each:

  check_library_builds.py subdirectory ...   a project that add_subdirectory()s the tree
  check_library_builds.py fetchcontent ...   a project that takes a file:// clone of the
                                             tree with FetchContent
  check_library_builds.py static ...         the tree as a static Debug library alone,
                                             installed; the program found it through
                                             find_package(Zembra) and pkg-config --static
  check_library_builds.py side-by-side ...   a Debug and a Release library installed into
                                             one prefix; each program links its own

Embedded, only the library's own sources are compiled: no demo, example, test or
benchmark, no Google Benchmark looked for, no build type or test switch put in the
parent's cache, and the parent's install puts no file of the demo.

Every step is bounded; the test's TIMEOUT is the last resort, not the plan.
"""

import argparse
import copy
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from check_example import (build_against, build_with_pkg_config, readme_blocks,
                           readme_project, run)
from check_install import dynamic_section, entries, expect, install, report

# Built by the tree only when it is the top-level project.
TOP_LEVEL_ONLY_TARGETS = ("zembra-demo", "tinyeditor", "menu_images", "tst_zembra",
                          "bench_demo")
# The status ctest counts as a skipped test.
SKIPPED = 77
LIBRARY_ONLY = ["-DZEMBRA_BUILD_DEMO=OFF", "-DZEMBRA_BUILD_EXAMPLES=OFF",
                "-DBUILD_TESTING=OFF", "-DZEMBRA_BUILD_BENCHMARKS=OFF"]

CONSUMER = """cmake_minimum_required(VERSION 3.21)
project(consumer LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
{bring_in}
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE Zembra::zembra Qt6::Widgets)
install(TARGETS consumer)
"""
BRING_IN = {
    "subdirectory": 'add_subdirectory("{source}" zembra)',
    "fetchcontent": """include(FetchContent)
FetchContent_Declare(zembra GIT_REPOSITORY "file://{source}" GIT_TAG {commit})
FetchContent_MakeAvailable(zembra)""",
}


def cmake_configure(args, source, build, *options, what, timeout=180):
    started = time.monotonic()
    run([args.cmake, "-S", source, "-B", build, "-G", "Ninja",
         f"-DCMAKE_CXX_COMPILER={args.cxx_compiler}", *options],
        f"configuring {what}", timeout=timeout)
    return time.monotonic() - started


def cmake_build(args, build, what, timeout=420):
    started = time.monotonic()
    run([args.cmake, "--build", build], f"building {what}", timeout=timeout)
    return time.monotonic() - started


def clone_of_tree(source_dir, work):
    """A git repository holding the tree as it is now (tracked and new files, not what
    git ignores), as a project would clone it; returns its folder and commit."""
    listed = run(["git", "-C", source_dir, "ls-files", "-z", "--cached", "--others",
                  "--exclude-standard"], "listing the tree's files", timeout=60).stdout
    repo = work / "zembra.git"
    for name in filter(None, listed.split("\0")):
        path = Path(source_dir) / name
        if path.is_file():
            (repo / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(path, repo / name)
    git = ["git", "-C", repo, "-c", "user.name=test", "-c", "user.email=test@invalid"]
    run(["git", "init", "-q", repo], "git init", timeout=60)
    run([*git, "add", "-A"], "git add", timeout=60)
    run([*git, "commit", "-q", "-m", "snapshot"], "git commit", timeout=60)
    commit = run([*git, "rev-parse", "HEAD"], "git rev-parse", timeout=60).stdout.strip()
    return repo, commit


def compiled_sources(build):
    """The source file of every compile command in the build, as absolute paths."""
    commands = run(["ninja", "-C", build, "-t", "commands", "all"], "listing the build's "
                   "commands", timeout=60).stdout.splitlines()
    sources = set()
    for command in commands:
        words = shlex.split(command)
        if "-c" in words:
            source = Path(words[words.index("-c") + 1])
            sources.add(source if source.is_absolute() else (build / source).resolve())
    return sources


def check_embedded(args, mode):
    with tempfile.TemporaryDirectory(prefix=f"zembra-{mode}-") as work:
        work = Path(work)
        consumer = work / "consumer"
        consumer.mkdir()
        (consumer / "main.cpp").write_text(readme_blocks(Path(args.source_dir) / "README.md")
                                           ["cpp"], encoding="utf-8")
        if mode == "fetchcontent":
            if subprocess.run(["git", "-C", args.source_dir, "rev-parse"],
                              capture_output=True, timeout=60).returncode != 0:
                print(f"SKIP: {args.source_dir} is not a git work tree to clone")
                return SKIPPED
            source, commit = clone_of_tree(args.source_dir, work)
            fetched = ("_deps/zembra-src", "_deps/zembra-build")
        else:
            source, commit = Path(args.source_dir).resolve(), None
            fetched = (None, "zembra")
        (consumer / "CMakeLists.txt").write_text(
            CONSUMER.format(bring_in=BRING_IN[mode].format(source=source, commit=commit)),
            encoding="utf-8")

        build = work / "build"
        configure_time = cmake_configure(args, consumer, build, what=f"the consumer ({mode})")
        zembra_source = build / fetched[0] if fetched[0] else source
        zembra_build = build / fetched[1]

        cache = (build / "CMakeCache.txt").read_text(encoding="utf-8")
        def cached(name):
            match = re.search(rf"^{name}:\w+=(.*)$", cache, re.M)
            return match.group(1) if match else None
        expect(cached("CMAKE_BUILD_TYPE") in (None, ""),
               f"embedded, zembra set the parent's CMAKE_BUILD_TYPE to {cached('CMAKE_BUILD_TYPE')}")
        for name in ("BUILD_TESTING", "benchmark_DIR"):
            expect(cached(name) is None, f"embedded, zembra put {name} in the parent's cache")
        for option in ("ZEMBRA_BUILD_DEMO", "ZEMBRA_BUILD_EXAMPLES", "ZEMBRA_BUILD_BENCHMARKS"):
            expect(cached(option) == "OFF", f"embedded, {option} is {cached(option)}, not OFF")

        targets = run(["ninja", "-C", build, "-t", "targets", "all"], "listing the targets",
                      timeout=60).stdout
        built_names = {Path(line.split(":")[0]).name for line in targets.splitlines()}
        unwanted = sorted(set(TOP_LEVEL_ONLY_TARGETS) & built_names)
        expect(not unwanted, f"embedded, the build makes {unwanted}")
        sources = compiled_sources(build)
        library_sources = {s for s in sources
                           if s.is_relative_to(zembra_source.resolve() / "component")
                           or s.is_relative_to(zembra_build.resolve() / "component")}
        foreign = sorted(str(s) for s in sources - library_sources
                         if s != (consumer / "main.cpp").resolve())
        expect(library_sources, "no source of the component's library is compiled")
        expect(not foreign, "embedded, the build compiles more than the library:\n  "
                            + "\n  ".join(foreign))

        build_time = cmake_build(args, build, f"the consumer ({mode})")
        expect((build / "consumer").is_file(), "the consumer was not built")

        prefix = work / "prefix"
        run([args.cmake, "--install", build, "--prefix", prefix], "installing the consumer",
            timeout=120)
        installed = sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*")
                           if not p.is_dir())
        demo_files = [p for p in installed
                      if not (p == "bin/consumer" or p.startswith(("lib", "include")))]
        expect(not demo_files, f"the parent's install put files of zembra's demo: {demo_files}")

    print(f"PASS: {mode}: {len(library_sources)} of the library's sources and the consumer "
          f"compiled, nothing else; configure {configure_time:.1f} s, build "
          f"{build_time:.1f} s on {os.cpu_count()} cores")
    return 0


def library_build(args, work, name, build_type, *options):
    """The tree configured as its library alone, built; returns the build folder."""
    build = work / name
    cmake_configure(args, args.source_dir, build, f"-DCMAKE_BUILD_TYPE={build_type}",
                    *LIBRARY_ONLY, *options, what=f"the library alone ({name})")
    cmake_build(args, build, f"the library alone ({name})")
    return build


def needed(program):
    return entries(dynamic_section(program), "NEEDED")


def check_static(args):
    with tempfile.TemporaryDirectory(prefix="zembra-static-") as work:
        work = Path(work)
        build = library_build(args, work, "static", "Debug", "-DBUILD_SHARED_LIBS=OFF")
        prefix = work / "prefix"
        install(argparse.Namespace(cmake=args.cmake, build=build), prefix)
        lib = prefix / args.lib_dir
        libraries = sorted(p.name for p in lib.glob("libzembra*"))
        expect(libraries == ["libzembrad.a"],
               f"a static Debug build installed {libraries}, not libzembrad.a alone")

        snippet = readme_project(args.source_dir, work / "readme")
        release = copy.copy(args)
        release.build, release.build_type = str(build), "Release"
        build_against(release, prefix, snippet, work / "readme-build", "the README's program")
        rules = (work / "readme-build" / "build.ninja").read_text(encoding="utf-8")
        expect("-DZEMBRA_STATIC_DEFINE" in rules,
               "a program built against the static library is not given ZEMBRA_STATIC_DEFINE, "
               "so zembra_export.h declares its names as imported")
        query = build_with_pkg_config(prefix, args.lib_dir, snippet / "main.cpp",
                                      work / "readme-pkg-config", args.cxx_compiler, static=True)
        for program in (work / "readme-build" / "myeditor", work / "readme-pkg-config"):
            loads = [n for n in needed(program) if n.startswith("libzembra")]
            expect(not loads, f"{program.name}, linked to the static library, loads {loads}")
            expect("libxcb.so.1" in needed(program),
                   f"{program.name} does not load libxcb, which the static library needs")
            # The component's translations are resources inside the archive, kept only
            # when the library's own code refers to them.
            symbols = run(["nm", "-C", program], f"nm {program.name}", timeout=60).stdout
            expect(re.search(r" [Tt] qInitResources_zembra\w*translations", symbols),
                   f"{program.name} was linked without the component's embedded translations")
    print(f"PASS: static: libzembrad.a installed; the README's program links it through "
          f"find_package(Zembra) and through `{query}`")
    return 0


def check_side_by_side(args):
    """The project's own build installed, then a library-only build of the other kind
    into the same prefix."""
    other = "Release" if args.build_type == "Debug" else "Debug"
    with tempfile.TemporaryDirectory(prefix="zembra-side-by-side-") as work:
        work = Path(work)
        prefix = work / "prefix"
        install(args, prefix)
        build = library_build(args, work, other.lower(), other)
        install(argparse.Namespace(cmake=args.cmake, build=build), prefix)

        lib = prefix / args.lib_dir
        names = {"Debug": f"libzembrad.so.{args.soversion}", "Release": f"libzembra.so.{args.soversion}"}
        for build_type in ("Debug", "Release"):
            expect((lib / names[build_type]).exists(), f"{names[build_type]} is missing after "
                   f"installing both builds: {sorted(p.name for p in lib.glob('libzembra*'))}")
        package = lib / "cmake" / "Zembra"
        per_config = sorted(p.name for p in package.glob("ZembraTargets-*.cmake"))
        expect(len(per_config) == 2, f"the CMake package holds {per_config}, not one file of "
                                     "imported locations for each build")

        snippet = readme_project(args.source_dir, work / "readme")
        for build_type in ("Debug", "Release"):
            consumer = copy.copy(args)
            consumer.build_type = build_type
            folder = work / f"readme-{build_type}"
            build_against(consumer, prefix, snippet, folder, f"the README's program ({build_type})")
            loads = [n for n in needed(folder / "myeditor") if n.startswith("libzembra")]
            expect(loads == [names[build_type]],
                   f"the README's program built in {build_type} loads {loads}, "
                   f"not {names[build_type]}")
    print(f"PASS: side by side: {names['Debug']} and {names['Release']} in one prefix, "
          f"each build of a program loads its own; package files {per_config}")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("subdirectory", "fetchcontent", "static", "side-by-side"))
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True, help="the project's build folder")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--cxx-compiler", required=True)
    parser.add_argument("--build-type", required=True)
    parser.add_argument("--lib-dir", required=True)
    parser.add_argument("--soversion", required=True)
    args = parser.parse_args()
    # The builds below use every core; the tests that wait for windows come first.
    os.nice(10)
    args.generator = "Ninja"
    checks = {"subdirectory": lambda: check_embedded(args, "subdirectory"),
              "fetchcontent": lambda: check_embedded(args, "fetchcontent"),
              "static": lambda: check_static(args),
              "side-by-side": lambda: check_side_by_side(args)}
    if not shutil.which("ninja"):
        print("FAIL: ninja not found; scripts/setup.sh installs it (ninja-build)")
        return 1
    return report(checks[args.mode])


if __name__ == "__main__":
    sys.exit(main())
