#!/bin/bash
# Sets up a fresh machine, builds the programs and the engine stand-ins (not
# the test suite), installs them into build/install and starts Vek at this
# console under Wine. Arguments are passed to Vek. What the steps print goes
# to build/run-vek.log; a failing step shows its end. The Wine server ends
# on its own a little while after Vek has ended.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/run-vek.log
: >"$log"

if [ -t 2 ]; then
  step() { printf '\r\033[K%s' "$1" >&2; }
  done_steps() { printf '\r\033[K' >&2; }
else
  step() { printf '%s\n' "$1" >&2; }
  done_steps() { :; }
fi
fail() {
  printf '\n%s failed; the end of %s:\n' "$1" "$log" >&2
  tail -n 40 "$log" >&2
  exit 1
}

step "Setting up the machine (packages) ..."
scripts/setup-debian.sh >>"$log" 2>&1 || fail "Setting up the machine"
step "Configuring ..."
cmake --preset windows >>"$log" 2>&1 || fail "Configuring"
# Ninja numbers its steps: show the count on one line instead of every step.
build_programs() {
  cmake --build --preset windows --target programs 2>&1 | tee -a "$log" |
    while IFS= read -r line; do
      case "$line" in
        \[*/*\]*) if [ -t 2 ]; then step "Building Vek ${line%%]*}]"; fi ;;
      esac
    done
  return "${PIPESTATUS[0]}"
}
step "Building Vek ..."
build_programs || fail "Building"
step "Installing into build/install ..."
rm -rf build/install
cmake --install build --prefix build/install >>"$log" 2>&1 || fail "Installing"
step "Starting Wine (the first time prepares its prefix, about 15 s) ..."
VEK_WINESERVER_LINGER=30 build/wine-setup start >>"$log" 2>&1 || fail "Starting Wine"
done_steps
exec build/wine-run build/install/bin/x64/Vek.exe "$@"
