#!/bin/bash
# Builds a release from a clean build folder of its own (build-release, no
# tests): the ZIP, the debug ZIP and the installer, with their SHA-256 sums and
# the winget and Scoop manifests, in build-release/release. Prints the folder
# and the sums. The same sources give the same bytes wherever they are built.
#   VEK_DOWNLOAD_URL=url      where the files will be published (the manifests'
#                             addresses; default: the project's, in cmake/version.cmake)
#   VEK_SIGN_CERT, VEK_SIGN_KEY, VEK_SIGN_TIMESTAMP_URL, VEK_SIGN_PASSWORD_FILE
#                             sign it (README: "Signing a release")
#   VEK_SIGNATURES=file.zip   attach a published release's signatures instead
#                             (README: "Checking a release")
set -euo pipefail
# The files named may be relative to where this was started.
for name in VEK_SIGN_CERT VEK_SIGN_KEY VEK_SIGN_PASSWORD_FILE VEK_SIGN_CA_FILE VEK_SIGNATURES; do
  if [ -n "${!name:-}" ]; then
    export "$name=$(realpath -- "${!name}")"
  fi
done
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
rm -rf build-release
cmake --preset release ${VEK_DOWNLOAD_URL:+"-DVEK_DOWNLOAD_URL=$VEK_DOWNLOAD_URL"}
cmake --build --preset release
cd build-release/release
sha256sum -c SHA256SUMS
cat SHA256SUMS
ls -lR
echo "release: $PWD"
