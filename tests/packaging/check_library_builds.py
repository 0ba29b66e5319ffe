#!/usr/bin/python3
"""Builds the component's library the ways another project takes it, and the README's
program against each, with the generator given (--generator, Ninja or Unix Makefiles):

  check_library_builds.py subdirectory ...   a project that add_subdirectory()s the tree
  check_library_builds.py fetchcontent ...   a project that takes a file:// clone of the
                                             tree with FetchContent (of the files on disk
                                             when the tree is no git work tree)
  check_library_builds.py static ...         the tree as a static Debug library alone,
                                             installed; the program found it through
                                             find_package(Zembra) and pkg-config --static
  check_library_builds.py side-by-side ...   a Debug and a Release library installed into
                                             one prefix; each program links its own
  check_library_builds.py tarball ...        the whole tree from a `git archive` tarball
                                             unpacked with its modes (0664 files) under
                                             umask 002, built and installed: every
                                             installed file 0644 (programs 0755), every
                                             folder 0755
  check_library_builds.py no-translation-tools ...
                                             a project that add_subdirectory()s the tree
                                             where Qt 6's lrelease cannot be found: one
                                             warning, the library builds in English, and a
                                             program using it counts in correct English

Embedded, only the library's own sources are compiled: no demo, example, test or
benchmark, no Google Benchmark looked for, no build type or test switch put in the
parent's cache, and the parent's install puts no file of the demo.

Every step is bounded; the test's TIMEOUT is the last resort, not the plan.
"""

import argparse
import copy
import json
import os
import re
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from check_example import (build_against, build_bound, build_rules, build_with_pkg_config,
                           readme_blocks, readme_project, run, usable_cores)
from check_install import Failure, dynamic_section, entries, expect, install, report

# Built by the tree only when it is the top-level project.
TOP_LEVEL_ONLY_TARGETS = ("zembra-demo", "tinyeditor", "menu_images", "tst_zembra",
                          "bench_demo")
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
    """Configures with the test's generator; the build is asked for its compile commands
    and its code model (CMake's file API), which read the same for every generator.
    Returns the time it took and what CMake printed on stderr."""
    started = time.monotonic()
    query = Path(build) / ".cmake" / "api" / "v1" / "query" / "codemodel-v2"
    query.parent.mkdir(parents=True, exist_ok=True)
    query.touch()
    result = run([args.cmake, "-S", source, "-B", build, "-G", args.generator,
                  f"-DCMAKE_CXX_COMPILER={args.cxx_compiler}",
                  "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *options],
                 f"configuring {what}", timeout=timeout)
    return time.monotonic() - started, result.stderr


def cmake_build(args, build, what, timeout=420):
    """Builds on every usable core; timeout is the bound on BOUND_CORES cores or more."""
    # A Makefile build runs one job unless told otherwise.
    started = time.monotonic()
    cores = usable_cores()
    run([args.cmake, "--build", build, "--parallel", str(cores)],
        f"building {what} on {cores} cores", timeout=build_bound(timeout))
    return time.monotonic() - started


def is_work_tree(folder):
    """Whether folder is the top of a git work tree (not a folder inside another's)."""
    result = subprocess.run(["git", "-C", folder, "rev-parse", "--show-toplevel"],
                            capture_output=True, text=True, timeout=60)
    return (result.returncode == 0
            and Path(result.stdout.strip()).resolve() == Path(folder).resolve())


def files_on_disk(source_dir):
    """The tree's files as they lie on disk, relative: everything but build folders (any
    folder holding a CMakeCache.txt, and build/ and build-*/ at the top), git's own
    folder and Python's caches."""
    source_dir = Path(source_dir)
    names = []
    for folder, subfolders, files in os.walk(source_dir):
        folder = Path(folder)
        top = folder == source_dir
        subfolders[:] = sorted(
            d for d in subfolders
            if d not in (".git", "__pycache__")
            and not (top and (d == "build" or d.startswith("build-")))
            and not (folder / d / "CMakeCache.txt").exists())
        names += [str((folder / f).relative_to(source_dir)) for f in sorted(files)
                  if not f.endswith(".pyc")]
    return names


def clone_of_tree(source_dir, work):
    """A git repository holding the tree as it is now, as a project would clone it;
    returns its folder and commit. From a git work tree it takes the tracked and new
    files (not what git ignores); from anything else (a release tarball) the files on
    disk, build folders left out."""
    if is_work_tree(source_dir):
        listed = run(["git", "-C", source_dir, "ls-files", "-z", "--cached", "--others",
                      "--exclude-standard"], "listing the tree's files", timeout=60).stdout
        names = list(filter(None, listed.split("\0")))
    else:
        names = files_on_disk(source_dir)
    repo = work / "zembra.git"
    for name in names:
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
    commands = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    return {(Path(c["directory"]) / c["file"]).resolve() for c in commands}


def target_names(build):
    """The names of the build's targets, from the code model that CMake wrote."""
    reply = build / ".cmake" / "api" / "v1" / "reply"
    index = json.loads(max(reply.glob("index-*.json")).read_text(encoding="utf-8"))
    codemodel = json.loads((reply / index["reply"]["codemodel-v2"]["jsonFile"])
                           .read_text(encoding="utf-8"))
    return {t["name"] for c in codemodel["configurations"] for t in c["targets"]}


def check_embedded(args, mode):
    with tempfile.TemporaryDirectory(prefix=f"zembra-{mode}-") as work:
        work = Path(work)
        consumer = work / "consumer"
        consumer.mkdir()
        (consumer / "main.cpp").write_text(readme_blocks(Path(args.source_dir) / "README.md")
                                           ["cpp"], encoding="utf-8")
        if mode == "fetchcontent":
            source, commit = clone_of_tree(args.source_dir, work)
            fetched = ("_deps/zembra-src", "_deps/zembra-build")
        else:
            source, commit = Path(args.source_dir).resolve(), None
            fetched = (None, "zembra")
        (consumer / "CMakeLists.txt").write_text(
            CONSUMER.format(bring_in=BRING_IN[mode].format(source=source, commit=commit)),
            encoding="utf-8")

        build = work / "build"
        configure_time, _ = cmake_configure(args, consumer, build,
                                            what=f"the consumer ({mode})")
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

        unwanted = sorted(set(TOP_LEVEL_ONLY_TARGETS) & target_names(build))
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

    print(f"PASS: {mode} ({args.generator}): {len(library_sources)} of the library's "
          f"sources and the consumer compiled, nothing else; configure "
          f"{configure_time:.1f} s, build {build_time:.1f} s on {usable_cores()} cores")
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
        rules = build_rules(work / "readme-build", args.generator)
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
    print(f"PASS: static ({args.generator}): libzembrad.a installed; the README's program "
          f"links it through "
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
    print(f"PASS: side by side ({args.generator}): {names['Debug']} and {names['Release']} "
          f"in one prefix, "
          f"each build of a program loads its own; package files {per_config}")
    return 0


def release_tree(args, work):
    """The tree as a release tarball holds it: `git archive` of a snapshot of the tree,
    unpacked with the archive's modes (files 0664 by git's default tar.umask), as root
    unpacks it. Returns the unpacked tree and the names the tarball holds."""
    repo, commit = clone_of_tree(args.source_dir, work)
    tarball = work / "zembra.tar"
    run(["git", "-C", repo, "archive", "--format=tar", "--prefix=zembra/", "-o", tarball,
         commit], "git archive", timeout=120)
    run(["tar", "-x", "-p", "-f", tarball, "-C", work], "unpacking the tarball", timeout=120)
    listed = run(["tar", "-t", "-f", tarball], "listing the tarball", timeout=60).stdout
    names = {n.removeprefix("zembra/") for n in listed.splitlines() if not n.endswith("/")}
    shutil.rmtree(repo)
    return work / "zembra", names


def wrong_modes(prefix):
    """Every installed entry whose mode is not the usual one: folders and programs 0755,
    other files 0644 (a shared library may be either, as the platform's CMake chooses)."""
    wrong = []
    for path in [prefix, *sorted(prefix.rglob("*"))]:
        if path.is_symlink():
            continue
        mode = stat.S_IMODE(path.lstat().st_mode)
        if path.is_dir():
            wanted = (0o755,)
        elif path.read_bytes()[:4] == b"\x7fELF":
            wanted = (0o644, 0o755) if ".so" in path.name else (0o755,)
        else:
            wanted = (0o644,)
        if mode not in wanted:
            wrong.append(f"{oct(mode)[2:]} {path.relative_to(prefix)}")
    return wrong


def check_tarball(args):
    """A user's first build: the release tarball unpacked as root, then `cmake -S . -B
    build && cmake --build build` and an install, all under umask 002."""
    os.umask(0o002)
    with tempfile.TemporaryDirectory(prefix="zembra-tarball-") as work:
        work = Path(work)
        tree, archived = release_tree(args, work)
        template = tree / "component" / "zembra.pc.in"
        mode = stat.S_IMODE(template.stat().st_mode)
        expect(mode == 0o664, f"the unpacked tarball's {template.name} is {oct(mode)}, not "
                              "0664: the test does not build the tree it means to")
        build = tree / "build"
        cmake_configure(args, tree, build, "-DZEMBRA_INSTALL_DEBIAN_DOCS=ON",
                        what="the tree from the tarball")
        build_time = cmake_build(args, build, "the tree from the tarball", timeout=840)
        prefix = work / "prefix"
        install(argparse.Namespace(cmake=args.cmake, build=build), prefix)
        installed = [p for p in prefix.rglob("*") if p.is_file()]
        expect(any(p.name == "zembra.pc" for p in installed), "no zembra.pc was installed")
        wrong = wrong_modes(prefix)
        expect(not wrong, "installed with modes other than 0644 (0755 for programs and "
                          "folders):\n  " + "\n  ".join(wrong))

        # No git work tree here: FetchContent's snapshot is made of the files on disk,
        # the build folder left out.
        (work / "from-disk").mkdir()
        snapshot, _ = clone_of_tree(tree, work / "from-disk")
        expect(not is_work_tree(tree), f"{tree} counts as a git work tree")
        held = set(filter(None, run(["git", "-C", snapshot, "ls-files", "-z"],
                                    "listing the snapshot", timeout=60).stdout.split("\0")))
        expect(held == archived, "the snapshot of the unpacked tree is not what the tarball "
               f"holds: more {sorted(held - archived)[:10]}, fewer {sorted(archived - held)[:10]}")
    print(f"PASS: tarball ({args.generator}): the whole tree built in {build_time:.1f} s "
          f"from 0664 files under umask 002; {len(installed)} files installed 0644 "
          "(programs 0755), folders 0755; a snapshot of the unpacked tree holds the "
          f"tarball's {len(archived)} files")
    return 0


# A program that counts matches in the search popup, in a German session: built without
# its translations, the component speaks English, with English's plural forms.
PLURALS_PROGRAM = r"""#include <zembra/menubar.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *menu = new zembra::MenuBar(&window);
    QAction *file = menu->addMenu("&File");
    menu->addItem(file, "&Open");
    menu->addItem(file, "&Save");
    window.show();
    QApplication::setActiveWindow(&window);
    menu->openSearch();
    auto *filter = window.findChild<QLineEdit *>("zembraSearchFilter");
    auto *list = window.findChild<QListView *>("zembraSearchList");
    if (!filter || !list)
        return 2;
    std::printf("%s\n", qPrintable(list->accessibleDescription()));
    filter->setText("open");
    std::printf("%s\n", qPrintable(list->accessibleDescription()));
    return 0;
}
"""
TOOL_NAMES = ("lrelease", "lrelease-qt6", "lrelease6", "lupdate", "lupdate-qt6", "lupdate6")


def check_without_translation_tools(args):
    # Hidden as a user hides them: the folders where this build found them, and any on
    # the PATH under the names looked for.
    hidden = {str(Path(t).parent) for t in args.translation_tools}
    hidden |= {str(Path(shutil.which(n)).parent) for n in TOOL_NAMES if shutil.which(n)}
    with tempfile.TemporaryDirectory(prefix="zembra-no-translation-tools-") as work:
        work = Path(work)
        consumer = work / "consumer"
        consumer.mkdir()
        (consumer / "main.cpp").write_text(PLURALS_PROGRAM, encoding="utf-8")
        source = Path(args.source_dir).resolve()
        (consumer / "CMakeLists.txt").write_text(
            CONSUMER.format(bring_in=BRING_IN["subdirectory"].format(source=source)),
            encoding="utf-8")
        build = work / "build"
        _, said = cmake_configure(args, consumer, build,
                                  f"-DCMAKE_IGNORE_PATH={';'.join(sorted(hidden))}",
                                  "-DCMAKE_DISABLE_FIND_PACKAGE_Qt6LinguistTools=ON",
                                  what="the consumer without translation tools")
        warnings = said.count("CMake Warning")
        expect(warnings == 1 and "qt6-l10n-tools" in said and "ZEMBRA_TRANSLATIONS" in said,
               f"configuring without lrelease gave {warnings} warnings, not one naming the "
               f"package qt6-l10n-tools and ZEMBRA_TRANSLATIONS:\n{said}")
        cmake_build(args, build, "the consumer without translation tools")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANGUAGE="de",
                   LC_ALL="de_DE.UTF-8")
        try:
            result = subprocess.run([str(build / "consumer")], env=env, capture_output=True,
                                    text=True, timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("the program built without translations did not end within 60 s")
        expect(result.returncode == 0 and result.stdout.splitlines() == ["2 matches", "1 match"],
               f"the program built without translations ended with status "
               f"{result.returncode} and printed {result.stdout!r}, not the English counts "
               f"'2 matches' and '1 match':\n{result.stderr}")

        # Turned off on purpose, with the tools in reach: no warning.
        _, said = cmake_configure(args, consumer, work / "off", "-DZEMBRA_TRANSLATIONS=OFF",
                                  what="the consumer with ZEMBRA_TRANSLATIONS=OFF")
        expect("CMake Warning" not in said,
               f"configuring with -DZEMBRA_TRANSLATIONS=OFF warned:\n{said}")
    print(f"PASS: without translation tools ({args.generator}; hidden in "
          f"{', '.join(sorted(hidden))}): one warning, the library builds, its program "
          "counts in English; ZEMBRA_TRANSLATIONS=OFF configures without a warning")
    return 0


def main():
    modes = ("subdirectory", "fetchcontent", "static", "side-by-side", "tarball",
             "no-translation-tools")
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=modes)
    parser.add_argument("--generator", choices=("Ninja", "Unix Makefiles"), default="Ninja")
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True, help="the project's build folder")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--cxx-compiler", required=True)
    parser.add_argument("--build-type", required=True)
    parser.add_argument("--lib-dir", required=True)
    parser.add_argument("--soversion", required=True)
    parser.add_argument("--translation-tools", nargs="*", default=[],
                        help="Qt 6's lrelease and lupdate as the project's build found them")
    args = parser.parse_args()
    # The builds below use every core; the tests that wait for windows come first.
    os.nice(10)
    checks = {"subdirectory": lambda: check_embedded(args, "subdirectory"),
              "fetchcontent": lambda: check_embedded(args, "fetchcontent"),
              "static": lambda: check_static(args),
              "side-by-side": lambda: check_side_by_side(args),
              "tarball": lambda: check_tarball(args),
              "no-translation-tools": lambda: check_without_translation_tools(args)}
    tool, package = ("ninja", "ninja-build") if args.generator == "Ninja" else ("make", "make")
    if not shutil.which(tool):
        print(f"FAIL: {tool} not found; scripts/setup.sh installs it ({package})")
        return 1
    return report(checks[args.mode])


if __name__ == "__main__":
    sys.exit(main())
