#!/usr/bin/env bash
# Takes docs/screenshot.png, the picture the README and the AppStream metainfo show: the
# demo's window with its File menu open, on a virtual X display. Run it again whenever
# the menus or the window change, and commit the picture.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --screenshot --packages-only
# The demo as built in build/, configured by setup.sh if nothing has configured it yet.
[ -f build/CMakeCache.txt ] || scripts/setup.sh
cmake --build build --target zembra-demo
# In English whatever the session's language, as the metainfo's caption says it.
LC_ALL=C.UTF-8 LANGUAGE= /usr/bin/python3 tests/support/virtual_display.py \
  /usr/bin/python3 scripts/make-screenshot.py build/bin/zembra-demo docs/screenshot.png \
  packaging/io.github.zembra.Demo.metainfo.xml.in
