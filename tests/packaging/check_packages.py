#!/usr/bin/python3
"""Makes the Debian packages with scripts/make-packages.sh and checks them:

  - each package holds exactly the files it should (dpkg-deb -c), and together they hold
    every file the release build installs: an install() rule without one of the
    components zembra_runtime, zembra_development or zembra_demo lands in no package;
  - the run-time package has a shlibs file and the ldconfig trigger, and the packages
    depend on each other and on what their binaries load (dpkg-deb -f);
  - lintian finds no error, and no warning other than the known ones below.

Every step is bounded; the test's TIMEOUT is the last resort, not the plan.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from check_example import build_bound, run
from check_install import expect, header_names, report

# Warnings that lintian gives these packages, each with why it stays.
KNOWN_WARNINGS = {
    # CPack writes a postinst and a postrm calling ldconfig for any library under
    # /usr/lib and has no switch to leave them out; the ldconfig trigger beside them does
    # the work Debian wants, so the calls only repeat it.
    "maintscript-calls-ldconfig",
}


def contents(deb):
    """The package's files and links, as paths without the leading "./", links as
    "path -> target"."""
    listing = run(["dpkg-deb", "-c", deb], f"dpkg-deb -c {deb.name}", timeout=60).stdout
    files = set()
    for line in listing.splitlines():
        mode, _, _, _, _, path = line.split(None, 5)
        if mode.startswith("d"):
            continue
        files.add(path[2:] if path.startswith("./") else path)
    return files


def field(deb, name):
    return run(["dpkg-deb", "-f", deb, name], f"dpkg-deb -f {deb.name} {name}",
               timeout=60).stdout.strip()


def control_file(deb, name):
    result = subprocess.run(["dpkg-deb", "-I", str(deb), name], capture_output=True, text=True,
                            timeout=60)
    return result.stdout if result.returncode == 0 else None


def depends(deb):
    return {re.match(r"[\w.+-]+", d.strip()).group(0): d.strip()
            for d in field(deb, "Depends").split(",") if d.strip()}


def expected_files(args):
    lib = f"usr/lib/{args.multiarch}"
    so = f"libzembra.so.{args.soversion}"
    real = f"libzembra.so.{args.library_version}"
    docs = lambda package: {f"usr/share/doc/{package}/copyright",
                            f"usr/share/doc/{package}/changelog.gz"}
    runtime = {f"{lib}/{real}", f"{lib}/{so} -> {real}"} | docs(args.runtime)
    cmake = f"{lib}/cmake/Zembra"
    development = ({f"usr/include/zembra/{h}" for h in args.headers}
                   | {f"{cmake}/Zembra{part}.cmake"
                      for part in ("Config", "ConfigVersion", "Targets", "Targets-none")}
                   | {f"{lib}/libzembra.so -> {so}", f"{lib}/pkgconfig/zembra.pc"}
                   | docs("libzembra-dev"))
    program_dir = "usr/libexec/zembra-demo"
    demo = ({f"{program_dir}/zembra-demo", "usr/bin/zembra-demo -> ../libexec/zembra-demo/zembra-demo",
             f"usr/share/applications/{args.desktop_id}.desktop",
             f"usr/share/metainfo/{args.desktop_id}.metainfo.xml",
             "usr/share/man/man1/zembra-demo.1.gz"}
            | {f"{program_dir}/Images/{p.name}" for p in Path(args.menu_icons).glob("*.ico")}
            | {f"usr/share/icons/hicolor/{n}x{n}/apps/zembra-demo.png" for n in (16, 32, 48, 256)}
            | docs("zembra-demo"))
    return {args.runtime: runtime, "libzembra-dev": development, "zembra-demo": demo}


def installed_files(build):
    """Every file and link the build installs for the prefix /usr, in the form contents()
    gives."""
    with tempfile.TemporaryDirectory(prefix="zembra-release-install-") as stage:
        env = dict(os.environ, DESTDIR=stage)
        run(["cmake", "--install", build, "--prefix", "/usr"], "installing the release build",
            timeout=120, env=env)
        files = set()
        for path in Path(stage).rglob("*"):
            name = str(path.relative_to(stage))
            if path.is_symlink():
                files.add(f"{name} -> {os.readlink(path)}")
            elif path.is_file():
                files.add(name)
        return files


def check_lintian(debs):
    result = subprocess.run(["lintian", "--display-info", "--tag-display-limit", "0", *map(str, debs)],
                            capture_output=True, text=True, timeout=240)
    # 1 is lintian's status for errors found, 2 for not having run.
    expect(result.returncode in (0, 1), f"lintian did not run:\n{result.stdout}{result.stderr}")
    lines = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPXO]: ", line)]
    errors = [line for line in lines if line.startswith("E: ")]
    expect(not errors, "lintian finds errors:\n  " + "\n  ".join(errors))
    warnings = [line for line in lines if line.startswith("W: ")]
    unknown = [line for line in warnings if line.split()[2] not in KNOWN_WARNINGS]
    expect(not unknown, "lintian finds new warnings (fix them, or add them with their reason "
                        "to KNOWN_WARNINGS):\n  " + "\n  ".join(unknown))
    return lines


def check(args):
    run(["bash", args.script, args.build], "scripts/make-packages.sh", timeout=build_bound(900))
    wanted = expected_files(args)
    debs = {}
    for package in wanted:
        found = list((Path(args.build) / "packages").glob(f"{package}_{args.version}_*.deb"))
        expect(len(found) == 1, f"no package {package}_{args.version}_*.deb was made")
        debs[package] = found[0]

    for package, deb in debs.items():
        files = contents(deb)
        expect(files == wanted[package],
               f"{deb.name} holds {sorted(files - wanted[package])} too many and "
               f"{sorted(wanted[package] - files)} too few")
        expect(field(deb, "Version") == args.version,
               f"{deb.name}: Version is {field(deb, 'Version')}, not {args.version}")

    runtime = debs[args.runtime]
    shlibs = control_file(runtime, "shlibs")
    wanted_shlibs = f"libzembra {args.soversion} {args.runtime} (>= {args.version})"
    expect(shlibs and shlibs.strip() == wanted_shlibs,
           f"{runtime.name}: shlibs is {shlibs!r}, not {wanted_shlibs!r}")
    triggers = control_file(runtime, "triggers")
    expect(triggers and "activate-noawait ldconfig" in triggers,
           f"{runtime.name} has no ldconfig trigger")
    # What the binaries load, from dpkg-shlibdeps; zembra's own packages at this version.
    own = f"{args.runtime} (= {args.version})"
    for package, wanted_depends in {
            args.runtime: ["libqt6widgets6", "libxcb1", "libc6"],
            "libzembra-dev": [own, "qt6-base-dev"],
            "zembra-demo": [own, "libqt6widgets6", "libc6"]}.items():
        found = depends(debs[package])
        for wanted_one in wanted_depends:
            name = wanted_one.split()[0]
            expect(name in found and (name == wanted_one or found[name] == wanted_one),
                   f"{debs[package].name} does not depend on {wanted_one}: "
                   f"Depends: {field(debs[package], 'Depends')}")

    packaged = set().union(*(contents(deb) for deb in debs.values()))
    unpackaged = sorted(installed_files(args.build) - packaged)
    expect(not unpackaged, "installed, but in no package (give the install() rule a "
                           "COMPONENT: zembra_runtime, zembra_development or zembra_demo):"
                           "\n  " + "\n  ".join(unpackaged))

    report = check_lintian(list(debs.values()))
    print("PASS: " + ", ".join(d.name for d in debs.values()))
    for package, deb in debs.items():
        print(f"{deb.name}: Depends: {field(deb, 'Depends')}")
        print("  " + "\n  ".join(sorted(wanted[package])))
    print("lintian:" + ("".join(f"\n  {line}" for line in report) or " nothing to say"))
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True, help="scripts/make-packages.sh")
    parser.add_argument("--build", required=True, help="the folder for the release build")
    parser.add_argument("--version", required=True, help="the release's, X.Y.Z")
    parser.add_argument("--library-version", required=True,
                        help="the library's, major.minor.patch; major is the SOVERSION")
    parser.add_argument("--multiarch", required=True)
    parser.add_argument("--desktop-id", required=True)
    parser.add_argument("--menu-icons", required=True)
    parser.add_argument("--headers", required=True, type=header_names)
    args = parser.parse_args()
    # The builds below use every core; the tests that wait for windows come first.
    os.nice(10)
    args.soversion = args.library_version.split(".")[0]
    args.runtime = f"libzembra{args.soversion}"

    return report(lambda: check(args))


if __name__ == "__main__":
    sys.exit(main())
