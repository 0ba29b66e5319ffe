#!/usr/bin/env bash
# Installs the Debian packages this project needs, if any are missing, then configures
# and builds into build/. Safe to run again: it installs nothing that is already there
# and rebuilds only what changed.
#   scripts/setup.sh           what building and running the demo needs
#   scripts/setup.sh --tests   that, plus what the tests and benchmarks need
#   scripts/setup.sh --packaging     that, plus what making Debian packages needs
#   scripts/setup.sh --screenshot    that, plus what taking docs/screenshot.png needs
# With --packages-only as well it installs the packages and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

with_tests=OFF
with_packaging=no
with_screenshot=no
packages_only=no
for option in "$@"; do
  case "$option" in
    --tests) with_tests=ON ;;
    --packaging) with_packaging=yes ;;
    --screenshot) with_screenshot=yes ;;
    --packages-only) packages_only=yes ;;
    *) echo "setup.sh: unknown option $option" \
            "(use --tests, --packaging, --screenshot, --packages-only)" >&2; exit 2 ;;
  esac
done

packages=(
  # build: make for CMake's default generator (a Debian cmake installed without its
  # recommendations has none), Ninja for the scripts' builds
  cmake g++ make ninja-build qt6-base-dev libgl-dev
  # Qt 6's lrelease compiles the translations (.ts) into the library and the program;
  # its lupdate keeps them up to date with the sources
  qt6-l10n-tools
  # the component reads the X keymap through libxcb
  libxcb1-dev
  # run time: a font for the menus and the text box (Qt draws nothing legible without one)
  fonts-dejavu-core
)
test_packages=(
  # benchmarks
  libbenchmark-dev
  # end-to-end tests: a virtual display, window control, the selection reader, Xlib for Python
  xvfb xauth xdotool xclip python3 python3-xlib
  # end-to-end tests: the stack of a program that crashed, read from its core file
  gdb
  # accessibility tests: a private session bus (dbus-run-session), the accessibility bus
  # and registry, the AT-SPI client library for Python
  dbus at-spi2-core python3-pyatspi
  # the screen-reader test: Orca, run with its speech off, its words read from its log
  orca
  # packaging tests: icon reader, .desktop checker, Windows resource compiler
  icoutils desktop-file-utils binutils-mingw-w64-x86-64
  # packaging tests: readelf and nm for the installed library and program
  binutils
  # the sanitized unit tests and the fuzz target: clang with its sanitizer and libFuzzer runtimes
  clang libclang-rt-14-dev
  # benchmarks: instruction counts; a unit test: memcheck where Qt's own code runs
  valgrind
  # benchmarks: the plot of the results
  python3-matplotlib
  # packaging tests: a clone of the tree for FetchContent
  git
  # the API documentation check: doxygen over the public headers, warnings as errors
  doxygen
)
packaging_packages=(
  # Debian packages: dpkg-shlibdeps for their dependencies, dpkg-buildflags for the
  # hardening flags, Debian's package checker
  dpkg-dev lintian
  # the pkg-config file and the AppStream metainfo, checked as users' tools read them
  pkgconf appstream
)
screenshot_packages=(
  # a virtual display, the window driver and Xlib for Python (as the end-to-end tests)
  xvfb xauth xdotool python3 python3-xlib
  # the screen's background (xsetroot) and the picture of it (import)
  x11-xserver-utils imagemagick
)
[ "$with_tests" = ON ] && packages+=("${test_packages[@]}" "${packaging_packages[@]}")
[ "$with_packaging" = yes ] && packages+=("${packaging_packages[@]}")
[ "$with_screenshot" = yes ] && packages+=("${screenshot_packages[@]}")

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Waits for another apt run on the machine instead of failing at once.
  apt=(apt-get -o DPkg::Lock::Timeout=600)
  "${sudo[@]}" "${apt[@]}" update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y -q --no-install-recommends \
    "${missing[@]}"
fi

[ "$packages_only" = yes ] && exit 0

# Tests and benchmarks are built only when asked for, so the demo needs none of their
# packages; switching between the two reconfigures the same tree. Otherwise the build
# itself reruns CMake when a CMakeLists.txt changed.
if ! grep -qx "BUILD_TESTING:BOOL=$with_tests" build/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING="$with_tests" -DZEMBRA_BUILD_BENCHMARKS="$with_tests" >/dev/null
fi
cmake --build build --parallel
