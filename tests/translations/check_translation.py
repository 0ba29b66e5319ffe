"""Fails when a .ts file is behind its sources or holds a text not yet translated.

Runs the same lupdate as the update_translations target on a copy of the file and compares
the copy with the file in the tree, so a tr() text added, changed or removed in the sources
shows up here; then every message of the file must have its translation.

usage: check_translation.py LUPDATE FILE.ts LUPDATE-ARGUMENT..."""

import difflib
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

UPDATE = "cmake --build build --target update_translations"


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    lupdate, ts, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    name = os.path.basename(ts)
    with tempfile.TemporaryDirectory(prefix="zembra-ts-") as folder:
        copy = os.path.join(folder, name)
        shutil.copyfile(ts, copy)
        result = subprocess.run([lupdate, *arguments, "-ts", copy], capture_output=True,
                                text=True, timeout=60)
        if result.returncode != 0:
            print(f"FAIL: lupdate failed with status {result.returncode}:\n{result.stderr}")
            return 1
        with open(ts, encoding="utf-8") as f:
            kept = f.read()
        with open(copy, encoding="utf-8") as f:
            updated = f.read()
    if kept != updated:
        diff = difflib.unified_diff(kept.splitlines(), updated.splitlines(), name,
                                    f"{name} as lupdate makes it", lineterm="")
        print(f"FAIL: {ts} is behind its sources; run `{UPDATE}`, translate what it adds "
              f"and commit the file. The difference:")
        print("\n".join(diff))
        return 1

    untranslated = []
    for context in ET.parse(ts).getroot().iter("context"):
        for message in context.iter("message"):
            translation = message.find("translation")
            forms = [form.text for form in translation.iter("numerusform")] or [translation.text]
            if translation.get("type") is not None or not all(forms):
                untranslated.append(f"{context.findtext('name')}: {message.findtext('source')!r}")
    if untranslated:
        print(f"FAIL: {ts} has texts without a translation:\n  " + "\n  ".join(untranslated))
        return 1
    print(f"PASS: {name} is up to date and complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
