#!/usr/bin/env bash
# Sets up and builds the project, then starts the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/bin/zembra-demo
