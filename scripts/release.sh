#!/bin/bash
# Builds a release from a clean build folder of its own (build-release, no
# tests): the ZIP, the debug ZIP and the installer, with their SHA-256 sums and
# the winget and Scoop manifests, in build-release/release. Prints the folder
# and the sums. The same sources give the same bytes wherever they are built.
#   VEK_DOWNLOAD_URL=url      where the files will be published (the manifests'
#                             addresses; default: the project's, in cmake/version.cmake)
#   VEK_SIGN_CERT, VEK_SIGN_KEY, VEK_SIGN_TIMESTAMP_URL, VEK_SIGN_PASSWORD_FILE
#                             sign it (docs/RELEASING.md: "Signing a release")
#   VEK_SIGNATURES=file.zip   attach a published release's signatures instead
#                             (docs/RELEASING.md: "Checking a release")
#   VEK_ENGINE_DIR=dir        the engine for the ZIP and the installer (else the
#                             stand-ins, and the release says so)
#   VEK_SIGN_SUMS=key         sign SHA256SUMS with this GnuPG key (SHA256SUMS.asc)
#   VEK_PUBLISH=ON            manifests for publishing: VEK_DOWNLOAD_URL must be real
# It installs nothing: what a release needs and is missing, it names and stops.
# A release is made from a commit: a checkout whose tracked files differ from
# it (changed, added or deleted, staged or not) is refused, so that the
# release and its source archive are that commit's. --local-build makes one
# of such a tree on purpose; its bill of materials and source archive then
# say "with local changes" beside the commit.
set -euo pipefail
local_build=no
for argument in "$@"; do
  case "$argument" in
    --local-build) local_build=yes ;;
    *)
      echo "release.sh: unknown option $argument (usage: scripts/release.sh [--local-build])" >&2
      exit 1
      ;;
  esac
done
# The files named may be relative to where this was started.
for name in VEK_SIGN_CERT VEK_SIGN_KEY VEK_SIGN_PASSWORD_FILE VEK_SIGN_CA_FILE VEK_SIGNATURES \
            VEK_ENGINE_DIR; do
  if [ -n "${!name:-}" ]; then
    export "$name=$(realpath -- "${!name}")"
  fi
done
cd "$(dirname "$0")/.."
if [ -e .git ] && [ "$local_build" = no ]; then
  if ! changed=$(git status --porcelain --untracked-files=no); then
    echo "release.sh: git cannot read this checkout's state; a release needs it" >&2
    exit 1
  fi
  if [ -n "$changed" ]; then
    echo "release.sh: tracked files differ from the commit $(git rev-parse --short HEAD):" >&2
    while IFS= read -r line; do echo "  $line"; done <<<"$changed" >&2
    echo "commit them (or stash them) first, or make a local build on purpose with" \
      "scripts/release.sh --local-build" >&2
    exit 1
  fi
fi
# What a release needs, as "command:Debian package".
needed=(cmake:cmake ninja:ninja-build x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
        x86_64-w64-mingw32-gcc-posix:gcc-mingw-w64-x86-64-posix
        x86_64-w64-mingw32-objcopy:binutils-mingw-w64-x86-64
        x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64 makensis:nsis python3:python3
        wine:wine wineboot:wine wineserver:wine wixl:wixl msibuild:msitools faketime:faketime
        /usr/lib/llvm-14/bin/clang:clang-14 /usr/lib/llvm-14/bin/ld.lld:lld-14
        /usr/lib/llvm-14/bin/llvm-ar:llvm-14)
[ -z "${VEK_SIGN_CERT:-}${VEK_SIGNATURES:-}" ] ||
  needed+=(osslsigncode:osslsigncode openssl:openssl)
[ -z "${VEK_SIGN_SUMS:-}" ] || needed+=(gpg:gnupg)
missing=()
for entry in "${needed[@]}"; do
  command -v "${entry%%:*}" >/dev/null 2>&1 ||
    missing+=("${entry%%:*} (Debian package ${entry#*:})")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "release.sh: a release needs these, which are missing:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "install them (as root: apt-get install PACKAGE), or run scripts/setup-debian.sh" >&2
  exit 1
fi
rm -rf build-release
cmake --preset release ${VEK_DOWNLOAD_URL:+"-DVEK_DOWNLOAD_URL=$VEK_DOWNLOAD_URL"} \
  "-DVEK_ENGINE_DIR=${VEK_ENGINE_DIR:-}" "-DVEK_PUBLISH=${VEK_PUBLISH:-OFF}"
cmake --build --preset release
cd build-release/release
sha256sum -c SHA256SUMS
cat SHA256SUMS
ls -lR
echo "release: $PWD"
