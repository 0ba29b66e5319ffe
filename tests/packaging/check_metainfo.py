#!/usr/bin/python3
"""Checks the demo's AppStream metainfo and the screenshot it names:

  - `appstreamcli validate` accepts the metainfo as built (offline: no URL is fetched);
  - it names the desktop entry, the release of project() with the date its CHANGELOG.md
    entry gives, and a screenshot of the size of the committed docs/screenshot.png;
  - the picture is at least the window with the margins scripts/make-screenshot.sh puts
    around it, and the README shows it before its first section.
"""

import argparse
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from check_install import expect, png_header, report

# The window's client area, and the margin the screenshot leaves on each side.
WINDOW = (424, 213)
MARGIN = 16


def check(args):
    source = Path(args.source_dir)
    validate = shutil.which("appstreamcli")
    expect(validate, "appstreamcli not found; scripts/setup.sh --tests installs it "
                     "(package appstream)")
    result = subprocess.run([validate, "validate", "--no-net", "--explain", args.metainfo],
                            capture_output=True, text=True, timeout=60)
    expect(result.returncode == 0, f"appstreamcli validate fails:\n{result.stdout}{result.stderr}")

    root = ElementTree.parse(args.metainfo).getroot()
    expect(root.findtext("id") == args.desktop_id,
           f"the metainfo's id is {root.findtext('id')!r}, not {args.desktop_id!r}")
    launchable = root.findtext("launchable[@type='desktop-id']")
    expect(launchable == f"{args.desktop_id}.desktop",
           f"the metainfo launches {launchable!r}, not {args.desktop_id}.desktop")

    releases = root.findall("releases/release")
    expect(releases and releases[0].get("version") == args.version,
           f"the metainfo's newest release is "
           f"{releases[0].get('version') if releases else None}, not {args.version}")
    changelog = (source / "CHANGELOG.md").read_text(encoding="utf-8")
    dated = re.search(rf"^## {re.escape(args.version)} \((\d{{4}}-\d\d-\d\d)\)$", changelog, re.M)
    expect(dated and releases[0].get("date") == dated.group(1),
           f"the release's date {releases[0].get('date')} is not CHANGELOG.md's "
           f"{dated.group(1) if dated else '(no entry)'}")

    image = root.find("screenshots/screenshot[@type='default']/image[@type='source']")
    expect(image is not None and image.text.endswith("/docs/screenshot.png"),
           "the metainfo's default screenshot is not docs/screenshot.png")
    picture = source / "docs" / "screenshot.png"
    size = png_header(picture)[:2]
    declared = (int(image.get("width")), int(image.get("height")))
    expect(size == declared, f"{picture} is {size[0]} x {size[1]}, the metainfo says "
                             f"{declared[0]} x {declared[1]}: run scripts/make-screenshot.sh")
    least = (WINDOW[0] + 2 * MARGIN, WINDOW[1] + 2 * MARGIN)
    expect(size[0] >= least[0] and size[1] > least[1],
           f"{picture} is {size[0]} x {size[1]}, smaller than the window with its margins "
           f"and the File menu below, {least[0]} x {least[1]} at least")

    readme = (source / "README.md").read_text(encoding="utf-8")
    intro = readme.split("\n## ", 1)[0]
    expect("(docs/screenshot.png)" in intro, "README.md does not show docs/screenshot.png "
                                             "before its first section")
    print(f"PASS: appstreamcli validate: {result.stdout.strip().splitlines()[-1]}; "
          f"release {args.version} of {dated.group(1)}; screenshot {size[0]} x {size[1]}")
    if result.stdout.strip():
        print(result.stdout.strip())
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--metainfo", required=True, help="the metainfo file as built")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--desktop-id", required=True)
    parser.add_argument("--version", required=True, help="the release's, X.Y.Z")
    args = parser.parse_args()
    return report(lambda: check(args))


if __name__ == "__main__":
    sys.exit(main())
