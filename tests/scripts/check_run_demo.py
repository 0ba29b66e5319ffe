#!/usr/bin/python3
"""scripts/run-demo.sh decides before it builds whether the demo can show its window.

The script runs from a copy of the scripts folder whose setup.sh and build/bin/zembra-demo
only record that they ran, under each environment below: without a display it must say
what is missing and how to try the demo anyway, exit non-zero, and build nothing; with
one (or a platform that needs none) it must build and start the demo.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# name, environment beyond an empty one, whether the demo may start
CASES = [
    ("no display", {}, False),
    ("empty DISPLAY", {"DISPLAY": ""}, False),
    ("X display", {"DISPLAY": ":7"}, True),
    ("Wayland display", {"WAYLAND_DISPLAY": "wayland-0"}, True),
    ("offscreen platform", {"QT_QPA_PLATFORM": "offscreen"}, True),
    ("xcb platform, no X display", {"QT_QPA_PLATFORM": "xcb", "WAYLAND_DISPLAY": "w"}, False),
    ("wayland platform, no Wayland display", {"QT_QPA_PLATFORM": "wayland", "DISPLAY": ":7"},
     False),
    ("platform list, the second usable", {"QT_QPA_PLATFORM": "wayland;xcb", "DISPLAY": ":7"},
     True),
    ("platform with options", {"QT_QPA_PLATFORM": "vnc:size=800x600"}, True),
]

RECORDER = "#!/bin/sh\necho {name} >> \"$(dirname \"$0\")/{log}\"\n"


def main():
    script = Path(__file__).resolve().parents[2] / "scripts" / "run-demo.sh"
    failures = []
    for name, extra, starts in CASES:
        with tempfile.TemporaryDirectory(prefix="zembra-run-demo-") as work:
            work = Path(work)
            (work / "scripts").mkdir()
            (work / "build" / "bin").mkdir(parents=True)
            shutil.copy2(script, work / "scripts" / "run-demo.sh")
            for path, log in ((work / "scripts" / "setup.sh", "ran"),
                              (work / "build" / "bin" / "zembra-demo", "../../scripts/ran")):
                path.write_text(RECORDER.format(name=path.name, log=log), encoding="utf-8")
                path.chmod(0o755)
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), **extra}
            result = subprocess.run([str(work / "scripts" / "run-demo.sh")], env=env,
                                    capture_output=True, text=True, timeout=60)
            ran_file = work / "scripts" / "ran"
            ran = ran_file.read_text().split() if ran_file.exists() else []
            if starts:
                if result.returncode != 0 or ran != ["setup.sh", "zembra-demo"]:
                    failures.append(f"{name}: status {result.returncode}, ran {ran}, not "
                                    f"setup.sh and the demo:\n{result.stderr}")
            elif (result.returncode == 0 or ran
                  or "graphical session" not in result.stderr
                  or "xvfb-run -a scripts/run-demo.sh" not in result.stderr
                  or "xvfb" not in result.stderr.split("xvfb-run", 1)[1]):
                failures.append(f"{name}: status {result.returncode}, ran {ran}, said "
                                f"{result.stderr!r}; wanted a non-zero status, nothing "
                                "built, and a message naming the graphical session, "
                                "xvfb-run and the package xvfb")
    if failures:
        print("FAIL:", "\n".join(failures))
        return 1
    print(f"PASS: {len(CASES)} environments; without a display the script stops before "
          "building and says how to run it on a virtual one")
    return 0


if __name__ == "__main__":
    sys.exit(main())
