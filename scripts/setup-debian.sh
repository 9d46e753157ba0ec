#!/bin/bash
# Installs what building and testing need on Debian 12: the mingw-w64 cross
# compiler (posix threads), CMake, Ninja, Wine 8, GoogleTest's sources, the
# tools the console and window tests use (tmux, Xvfb, xdotool, xwd from
# x11-apps, icoutils), NSIS for the Windows installer, Python 3 for the
# release's archives and manifests (PyYAML and jsonschema for their tests),
# osslsigncode and OpenSSL for signing a release and its test, GnuPG for
# signing SHA256SUMS and its test, wixl and msitools (with faketime, for its
# dates) for the Windows Installer package, clang 14 with its sanitizer and
# libFuzzer runtimes for the native tests, lld 14 and LLVM 14's tools for the
# Windows build with clang (the release's compiler; llvm-pdbutil reads its
# PDBs), and clang-format 14 for the code style (scripts/format.sh).
set -euo pipefail
packages=(cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev wine wine64 googletest
          tmux xvfb xdotool x11-apps icoutils nsis python3 python3-yaml python3-jsonschema
          osslsigncode openssl gnupg wixl msitools faketime clang-14 libclang-rt-14-dev
          lld-14 llvm-14 clang-format-14)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
