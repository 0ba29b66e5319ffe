#!/usr/bin/env bash
# Builds scripts/make-app-icon.cpp and runs it to rewrite the application icon in
# app/icon/: zembra-demo.ico and the PNGs for the hicolor theme.
#
# Needs only a C++20 compiler (Debian: g++). Run it by hand after changing the
# picture, then commit app/icon/. The build uses the committed files; a test
# fails if they no longer match what the generator draws.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
compiler=${CXX:-c++}
command -v "$compiler" >/dev/null 2>&1 ||
    { echo "make-app-icon: '$compiler' not found; install it with: apt-get install g++" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$compiler" -std=c++20 -O2 -Wall -Wextra -o "$work/make-app-icon" "$root/scripts/make-app-icon.cpp"
"$work/make-app-icon" "$root/app/icon"
ls -l "$root/app/icon"
