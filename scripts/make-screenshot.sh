#!/usr/bin/env bash
# Takes docs/screenshot.png, the picture the README and the AppStream metainfo show: the
# demo's window with its File menu open, on a virtual X display; and docs/shortcuts.png,
# the README's picture of tinyeditor's shortcuts dialog with a conflict shown. Run it
# again whenever the menus, the window or the dialog change, and commit the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --screenshot --packages-only
# The demo as built in build/, configured by setup.sh if nothing has configured it yet.
[ -f build/CMakeCache.txt ] || scripts/setup.sh
cmake --build build --target zembra-demo tinyeditor
# In English whatever the session's language, as the metainfo's caption says it.
LC_ALL=C.UTF-8 LANGUAGE= /usr/bin/python3 tests/support/virtual_display.py \
  /usr/bin/python3 scripts/make-screenshot.py build/bin/zembra-demo docs/screenshot.png \
  packaging/io.github.zembra.Demo.metainfo.xml.in
LC_ALL=C.UTF-8 LANGUAGE= /usr/bin/python3 tests/support/virtual_display.py \
  /usr/bin/python3 scripts/make-shortcuts-screenshot.py build/bin/tinyeditor docs/shortcuts.png
