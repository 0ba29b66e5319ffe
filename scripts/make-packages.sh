#!/usr/bin/env bash
# Builds the Debian packages of the version in project() into <build folder>/packages:
#   scripts/make-packages.sh [build folder]          (default: build-packages)
# They are libzembraN (the run-time library), libzembra-dev (headers, CMake package,
# pkg-config file) and zembra-demo, built for the prefix /usr with Debian's hardening
# flags (dpkg-buildflags), stripped, with dependencies read from the binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-packages}
scripts/setup.sh --packaging --packages-only

if [ ! -f "$build/CMakeCache.txt" ]; then
  # Debian's flags as its own packages get them; run from the source folder, so that the
  # file-prefix map keeps the build's folder out of the binaries. CMake reads CXXFLAGS
  # and LDFLAGS, and the preprocessor's flags go with the compiler's.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  eval "$(dpkg-buildflags --export=sh)"
  export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DZEMBRA_BUILD_EXAMPLES=OFF \
    -DZEMBRA_BUILD_BENCHMARKS=OFF -DZEMBRA_INSTALL_DEBIAN_DOCS=ON >/dev/null
fi
cmake --build "$build" --parallel
(cd "$build" && cpack -G DEB)
ls -1 "$build"/packages/*.deb
