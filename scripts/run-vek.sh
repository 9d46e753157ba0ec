#!/bin/bash
# Sets up a fresh machine, builds the programs and the engine stand-ins (not
# the test suite), installs them into build/install and starts Vek at this
# console under Wine, in the build's own Wine prefix (build/wineprefix).
# Arguments are passed to Vek. What the steps print goes to build/run-vek.log;
# a failing step shows its end. The Wine server ends on its own a little while
# after Vek has ended.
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

# Installing the packages of a bare machine takes minutes: the step's line
# counts the packages that dpkg has unpacked and set up (its own progress
# lines, which apt's -qq keeps), and the seconds, so that it never stands still.
# Reads the step's output, appends it to the log.
follow_packages() {
  local started=$SECONDS unpacked=0 set_up=0 line="" partial="" status
  while :; do
    if IFS= read -r -t 1 line; then
      line="$partial$line"
      partial=""
      printf '%s\n' "$line" >>"$log"
      case "$line" in
        Unpacking\ *) unpacked=$((unpacked + 1)) ;;
        Setting\ up\ *) set_up=$((set_up + 1)) ;;
      esac
    else
      status=$?
      partial="$partial$line"         # what came of a line that is not finished yet
      [ "$status" -gt 128 ] || break  # the end of the output, not a second without a line
    fi
    if [ -t 2 ]; then
      local counts=""
      [ "$unpacked$set_up" = 00 ] || counts=": $unpacked unpacked, $set_up set up"
      step "Setting up the machine (packages$counts; $((SECONDS - started)) s) ..."
    fi
  done
  [ -z "$partial" ] || printf '%s\n' "$partial" >>"$log"
}
set_up_machine() {
  scripts/setup-debian.sh 2>&1 | follow_packages
  return "${PIPESTATUS[0]}"
}
step "Setting up the machine (packages) ..."
set_up_machine || fail "Setting up the machine"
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
if [ -f build/wineprefix/.vek-ready ]; then
  step "Starting Wine ..."
else
  step "Starting Wine (preparing its prefix build/wineprefix the first time, about 15 s) ..."
fi
VEK_WINESERVER_LINGER=30 build/wine-setup start >>"$log" 2>&1 || fail "Starting Wine"
done_steps
exec build/wine-run build/install/bin/x64/Vek.exe "$@"
