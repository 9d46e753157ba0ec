#!/bin/bash
# Sets up a fresh machine, builds and installs Vek into build/install, and
# starts Vek at this console under Wine. Arguments are passed to Vek.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh >&2
cmake --preset windows >&2
cmake --build --preset windows >&2
cmake --install build --prefix build/install >&2
build/wine-setup start
exec build/wine-run build/install/bin/x64/Vek.exe "$@"
