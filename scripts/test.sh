#!/bin/bash
# Sets up a fresh machine, builds everything for Windows and runs the whole
# test suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset windows
cmake --build --preset windows
# Wine, heavily loaded, now and then fails a process start: no more test
# programs at once than there are cores (at most the preset's 8).
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
ctest --preset windows -j "$jobs" "$@"
