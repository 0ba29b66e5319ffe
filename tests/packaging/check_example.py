#!/usr/bin/python3
"""Builds programs against the installed package, as a user of the component would.

Installs the build into a scratch prefix, then, each from a build folder of its own with
only that prefix to search:
  - the example in examples/tinyeditor, copied out of the source tree, is configured with
    find_package(Zembra), built and run on the offscreen platform with --smoke;
  - the CMake lines and the program shown at the top of README.md's "Using the
    component" are built exactly as printed there, and the program is run on the X
    display the test runs under: once its window is up and focused, Ctrl++ and then
    Ctrl+Q, whose item quits it, must end it with status 0;
  - the same program is built by the compiler alone with the flags that
    `pkg-config --cflags --libs zembra` gives and the README's -fPIC, and run the same way.

Every step is bounded; the test's TIMEOUT is the last resort, not the plan.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from check_install import Failure, expect, install, report

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import zembra_e2e  # noqa: E402 - the end-to-end helpers: windows, focus, keys

SMOKE_LINE = re.compile(r"tinyeditor: (\d+) menu items")


def usable_cores():
    """The cores this process may run on: fewer than the machine's under taskset."""
    return len(os.sched_getaffinity(0))


# A build's bound is set for this many cores; with fewer to use (a small machine, or a run
# under taskset) the same build takes longer in proportion, and so may its bound.
BOUND_CORES = 8


def build_bound(seconds):
    """The bound for a build that takes up to seconds on BOUND_CORES cores or more."""
    return round(seconds * max(1, BOUND_CORES / usable_cores()))


def run(command, what, timeout, **kwargs):
    result = subprocess.run([str(c) for c in command], capture_output=True, text=True,
                            timeout=timeout, **kwargs)
    expect(result.returncode == 0,
           f"{what} failed with status {result.returncode}:\n{result.stdout}{result.stderr}")
    return result


def readme_blocks(readme):
    """The cmake and cpp blocks of the README's "Using the component" section, before any
    of its subsections."""
    text = readme.read_text(encoding="utf-8")
    match = re.search(r"^## Using the component\n(.*?)(?=^##)", text, re.S | re.M)
    expect(match, f"{readme} has no section \"## Using the component\"")
    blocks = {}
    for language, body in re.findall(r"^```(\w+)\n(.*?)^```", match.group(1), re.S | re.M):
        expect(language not in blocks, f"{readme}: more than one {language} block in the section")
        blocks[language] = body
    for language in ("cmake", "cpp"):
        expect(language in blocks, f"{readme}: the section shows no {language} block")
    return blocks


def readme_project(source_dir, folder):
    """The README's CMake lines and program, written into folder (made here) as a project;
    returns folder."""
    blocks = readme_blocks(Path(source_dir) / "README.md")
    folder.mkdir()
    (folder / "CMakeLists.txt").write_text(blocks["cmake"], encoding="utf-8")
    (folder / "main.cpp").write_text(blocks["cpp"], encoding="utf-8")
    return folder


def build_rules(build, generator):
    """The compile and link rules of a generated build, as one text."""
    rules = [build / "build.ninja"] if generator == "Ninja" else \
        [*build.rglob("flags.make"), *build.rglob("link.txt")]
    text = "".join(p.read_text(encoding="utf-8") for p in rules if p.is_file())
    expect(text, f"no build rules found in {build}")
    return text


def build_against(args, prefix, source, build, what):
    """Configures and builds one project that finds zembra only in prefix."""
    run([args.cmake, "-S", source, "-B", build, "-G", args.generator,
         f"-DCMAKE_PREFIX_PATH={prefix}",
         f"-DCMAKE_CXX_COMPILER={args.cxx_compiler}",
         f"-DCMAKE_BUILD_TYPE={args.build_type}",
         # Nothing but the prefix: no package registry a developer's build may have filled.
         "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF"],
        f"configuring {what}", timeout=120)
    cache = (build / "CMakeCache.txt").read_text(encoding="utf-8")
    found = re.search(r"^Zembra_DIR:PATH=(.*)$", cache, re.M)
    wanted = prefix / args.lib_dir / "cmake" / "Zembra"
    expect(found and Path(found.group(1)) == wanted,
           f"{what} found zembra in {found.group(1) if found else 'no folder'}, not in {wanted}")
    # A file of the source or build tree named in the generated build would mean the
    # package is not enough on its own.
    build_file = build_rules(build, args.generator)
    for tree in (Path(args.source_dir).resolve(), Path(args.build).resolve()):
        expect(str(tree) not in build_file, f"the build of {what} uses files of {tree}")
    run([args.cmake, "--build", build, "--parallel", "4"], f"building {what}", timeout=240)


def build_with_pkg_config(prefix, lib_dir, source, program, cxx_compiler, static=False):
    """Compiles and links source with nothing but what pkg-config says of zembra, found
    in prefix, and the -fPIC that the README's command adds for Qt; returns the
    pkg-config query it used."""
    env = dict(os.environ, PKG_CONFIG_PATH=str(Path(prefix) / lib_dir / "pkgconfig"))
    query = ["pkg-config", "--cflags", "--libs", *(["--static"] if static else []), "zembra"]
    expect(shutil.which("pkg-config"), "pkg-config not found; scripts/setup.sh --tests "
                                       "installs it (package pkgconf)")
    flags = run(query, " ".join(query), timeout=30, env=env).stdout.split()
    # The run-time path only lets the program run from the temporary prefix.
    command = [cxx_compiler, "-std=c++20", "-fPIC", str(source), "-o", str(program), *flags,
               f"-Wl,-rpath,{Path(prefix) / lib_dir}"]
    run(command, f"building {source.name} with pkg-config's flags", timeout=240)
    return " ".join(query)


def run_readme_program(program, workdir):
    """Starts the README's program on the X display, waits for its window to be mapped
    and focused, presses Ctrl++ and Ctrl+Q, and expects it to end with status 0 having
    made every connection it asks for: a program compiled without the position-independent
    code Qt needs gets no menu from `QAction::menu()`, and its connection to that menu's
    aboutToShow() fails with a warning."""
    workdir.mkdir()
    e2e = zembra_e2e
    try:
        with e2e.Program(str(program), str(workdir)) as running:
            screen = e2e.Screen()
            window = e2e.wait_for("the README's program to show its window \"myeditor\"",
                                  lambda: screen.named("myeditor"), timeout=e2e.STARTUP_TIMEOUT)[0]
            e2e.focus(window["id"])
            e2e.press("ctrl+plus")
            expect(running.running(), "the README's program ended on Ctrl++")
            e2e.press("ctrl+q")
            status = running.wait_exit("Ctrl+Q, the shortcut of its File > Quit")
            expect(status == 0, f"the README's program ended with status {status}:\n"
                                + "\n".join(running.all_stderr_lines()))
            failed = [line for line in running.all_stderr_lines() if "QObject::connect" in line]
            expect(not failed, "the README's program could not make its connections:\n"
                               + "\n".join(failed))
    except e2e.Failure as failure:
        raise Failure(str(failure)) from None


def check(args):
    source_dir = Path(args.source_dir)
    with tempfile.TemporaryDirectory(prefix="zembra-example-") as work:
        work = Path(work)
        prefix = work / "prefix"
        install(args, prefix)

        example = work / "tinyeditor"
        shutil.copytree(source_dir / "examples" / "tinyeditor", example)
        build_against(args, prefix, example, work / "tinyeditor-build", "the example")

        program = work / "tinyeditor-build" / "tinyeditor"
        run_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        run_env.pop("LD_LIBRARY_PATH", None)
        try:
            result = subprocess.run([str(program), "--smoke"], cwd=work, env=run_env,
                                    capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("tinyeditor --smoke did not quit within 60 s")
        expect(result.returncode == 0,
               f"tinyeditor --smoke ended with status {result.returncode}:\n"
               f"{result.stdout}{result.stderr}")
        lines = result.stdout.splitlines()
        match = SMOKE_LINE.fullmatch(lines[0]) if len(lines) == 1 else None
        expect(match and int(match.group(1)) > 0,
               f"tinyeditor --smoke printed {result.stdout!r}, "
               "not one line \"tinyeditor: N menu items\"")

        snippet = readme_project(source_dir, work / "readme")
        build_against(args, prefix, snippet, work / "readme-build", "the README's program")
        run_readme_program(work / "readme-build" / "myeditor", work / "readme-run")
        query = build_with_pkg_config(prefix, args.lib_dir, snippet / "main.cpp",
                                      work / "readme-pkg-config", args.cxx_compiler)
        run_readme_program(work / "readme-pkg-config", work / "readme-pkg-config-run")

    print(f"PASS: {lines[0]}; the README's program builds against the installed package, "
          f"with CMake and with `{query}` alone, and each build makes its connections and quits on "
          f"Ctrl+Q")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True, help="the project's build folder")
    parser.add_argument("--source-dir", required=True, help="the project's source folder")
    parser.add_argument("--generator", required=True)
    parser.add_argument("--cxx-compiler", required=True)
    parser.add_argument("--build-type", required=True)
    parser.add_argument("--lib-dir", required=True)
    args = parser.parse_args()

    return report(lambda: check(args))


if __name__ == "__main__":
    sys.exit(main())
