#!/bin/bash
# The one-test loop: builds whatever changed since the last build (the test
# programs, the programs they install and drive, their tools), then runs the
# named ctest entries, each name matched whole, with what they need set up
# first (the Wine prefix, the installed trees, the display).
#   scripts/check.sh [--clang] NAME... [ctest options]
#   scripts/check.sh command_help_test commands_test
# --clang uses the clang build (build-clang). Without a name it runs the whole
# suite of that build. A build folder that was never configured is configured
# as CI does it, with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=windows
dir=build
if [ "${1:-}" = --clang ]; then
  preset=windows-clang
  dir=build-clang
  shift
fi
names=()
options=()
for arg in "$@"; do
  case "$arg" in
    -*) options+=("$arg") ;;
    *) names+=("$arg") ;;
  esac
done
[ -f "$dir/build.ninja" ] || cmake --preset "$preset" -DVEK_WERROR=ON
# The whole build, not the test's target alone: ninja makes again only what
# the edit touched (a second or two more than one target), and a test that
# installs the programs never meets one built before the edit.
cmake --build --preset "$preset"
if [ ${#names[@]} -eq 0 ]; then
  exec ctest --preset "$preset" "${options[@]}"
fi
pattern=$(IFS='|' && echo "^(${names[*]})$")
# A name that matches no entry is an error, not an empty run that passes.
exec ctest --preset "$preset" -R "$pattern" --no-tests=error "${options[@]}"
