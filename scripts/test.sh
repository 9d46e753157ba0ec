#!/bin/bash
# Sets up a fresh machine, checks the code style, builds everything for
# Windows and runs the whole test suite under Wine, with GCC and then with
# clang; then the native sanitizer tests and short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
# The code style first: a source that differs fails the run in seconds,
# before the build (scripts/format.sh reformats it).
scripts/format.sh --check
# Warnings fail CI (VEK_WERROR is off by default, for builders with other compilers).
cmake --preset windows -DVEK_WERROR=ON
cmake --build --preset windows
# Wine, heavily loaded, now and then fails a process start: no more test
# programs at once than there are cores, and at most the preset's 4.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
ctest --preset windows -j "$jobs" "$@"
# The same suite with the second compiler, clang and lld (which also makes the
# release). The two releases that release_reproducible makes are built by
# clang whichever build runs it, so the GCC run's is enough.
cmake --preset windows-clang -DVEK_WERROR=ON
cmake --build --preset windows-clang
ctest --preset windows-clang -j "$jobs" -E '^release_reproducible$' "$@"
scripts/test-native.sh
