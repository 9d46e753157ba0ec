#!/bin/bash
# Sets up a fresh machine, builds everything for Windows and runs the whole
# test suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset windows
cmake --build --preset windows
ctest --preset windows "$@"
