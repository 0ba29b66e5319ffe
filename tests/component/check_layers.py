#!/usr/bin/env python3
"""Checks the component's include graph against its layers.

The folders under component/src/ are layers, lowest first: common; shortcuts, search and
accessibility beside each other; core (zembra::MenuBar); face (zembra::Zembra) and editor
(zembra::ShortcutEditor) beside each other. A file may
include its own folder and lower layers, never a higher one or a folder beside its own.
The face works through the public headers alone, and the public headers declare no
friends: zembra/menubar.h belongs to the core and includes no header of the face.

Usage: check_layers.py <component folder>. Prints every offending include and exits 1.
"""

import pathlib
import re
import sys

RANK = {"common": 0, "shortcuts": 1, "search": 1, "accessibility": 1, "core": 2, "face": 3,
        "editor": 3}
# The public headers, by the layer that implements them.
PUBLIC = {"zembra/zembra_export.h": "common", "zembra/menubar.h": "core",
          "zembra/zembra.h": "face", "zembra/keytable.h": "face",
          "zembra/shortcuteditor.h": "editor"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(include):
    if include in PUBLIC:
        return PUBLIC[include], True
    folder = include.split("/", 1)[0]
    return (folder if folder in RANK else None), False


def main():
    component = pathlib.Path(sys.argv[1])
    problems = []
    files = [(path, path.relative_to(component / "src").parts[0])
             for path in sorted((component / "src").rglob("*")) if path.suffix in (".h", ".cpp")]
    files += [(component / "include" / name, layer) for name, layer in PUBLIC.items()
              if (component / "include" / name).exists()]
    for path, own in files:
        if own not in RANK:
            problems.append(f"{path}: in no layer (the folders are {', '.join(RANK)})")
            continue
        public_file = "include" in path.relative_to(component).parts[:1]
        text = path.read_text(encoding="utf-8")
        if public_file and re.search(r"\bfriend\b", text):
            problems.append(f"{path}: a public header declares a friend")
        for include in INCLUDE.findall(text):
            target, public = layer_of(include)
            if target is None:
                problems.append(f"{path}: includes \"{include}\", which is in no layer")
            elif public_file and not public:
                problems.append(f"{path}: a public header includes the private \"{include}\"")
            elif own == "face" and not public and target != "face":
                problems.append(f"{path}: the face includes the core's private \"{include}\"")
            elif RANK[target] > RANK[own] or (RANK[target] == RANK[own] and target != own):
                problems.append(f"{path}: {own} includes \"{include}\" of {target}, "
                                f"{'beside' if RANK[target] == RANK[own] else 'above'} it")
    for problem in problems:
        print(problem)
    print(f"{len(files)} files checked, {len(problems)} offending includes")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
