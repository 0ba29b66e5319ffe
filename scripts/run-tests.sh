#!/usr/bin/env bash
# Sets up and builds the project, then runs every test. The unit tests run headless on
# Qt's offscreen platform; the end-to-end tests start their own virtual display.
# The unit tests run a second time in build-asan/, built by clang with AddressSanitizer,
# leak checking and UndefinedBehaviorSanitizer, with the fuzz targets and two end-to-end
# walks through the sanitized program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

if [ ! -f build-asan/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DZEMBRA_SANITIZE=ON -DZEMBRA_BUILD_BENCHMARKS=OFF
fi
cmake --build build-asan --parallel

status=0
(cd build && ctest --output-on-failure --parallel "$(nproc)") || status=1
echo "== the unit tests again, the fuzz targets and two walks, under AddressSanitizer and UBSan (build-asan)"
(cd build-asan && ctest --output-on-failure --parallel "$(nproc)" -L 'unit|fuzz|e2e') || status=1
exit "$status"
