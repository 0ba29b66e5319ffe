#!/usr/bin/env bash
# Installs the Debian packages this project needs, if any are missing, then configures
# and builds into build/. Safe to run again: it installs nothing that is already there
# and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake g++ ninja-build qt6-base-dev libgl-dev libbenchmark-dev
  # run time: a font for the menus and the text box (Qt draws nothing legible without one)
  fonts-dejavu-core
  # tests: a virtual display, window control, the selection reader, Xlib for Python
  xvfb xauth xdotool xclip python3 python3-xlib
  # packaging tests: icon reader, .desktop checker, Windows resource compiler
  icoutils desktop-file-utils binutils-mingw-w64-x86-64
  # the sanitized unit tests and the fuzz target: clang with its sanitizer and libFuzzer runtimes
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build --parallel
