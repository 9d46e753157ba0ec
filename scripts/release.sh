#!/bin/bash
# Builds a release from a clean build folder of its own (build-release, no
# tests): the ZIP, the debug ZIP and the installer, with their SHA-256 sums,
# in build-release/release. Prints the folder and the sums.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
rm -rf build-release
cmake --preset release
cmake --build --preset release
cd build-release/release
sha256sum -c SHA256SUMS
ls -l
echo "release: $PWD"
