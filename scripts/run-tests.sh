#!/usr/bin/env bash
# Sets up and builds the project, then runs every test. The unit tests run headless on
# Qt's offscreen platform; the end-to-end tests start their own virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build
exec ctest --output-on-failure --parallel "$(nproc)"
