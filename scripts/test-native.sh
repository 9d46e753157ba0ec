#!/bin/bash
# The platform-neutral logic on the build machine: its unit tests built with
# clang under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzzer
# for a few seconds from its seed corpus (VEK_FUZZ_SECONDS each, default 7).
# A fuzzer that finds a fault stops with it; its input is kept under
# build-fuzz/findings/. Expects scripts/setup-debian.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${VEK_FUZZ_SECONDS:-7}

cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
findings=build-fuzz/findings
mkdir -p "$findings"
for fuzzer in environ quoting batch script vekfe cmdtable winpty child search interpreter plan journal; do
  # New inputs go to a scratch corpus: the seeds in the repository stay as they are.
  scratch=build-fuzz/corpus/$fuzzer
  mkdir -p "$scratch"
  echo "fuzz_$fuzzer: ${seconds}s"
  dict=()
  [ ! -f "fuzz/$fuzzer.dict" ] || dict=(-dict="fuzz/$fuzzer.dict")
  build-fuzz/fuzz/fuzz_$fuzzer -max_total_time="$seconds" -max_len=120000 -timeout=20 \
    -print_final_stats=0 -artifact_prefix="$findings/$fuzzer-" "${dict[@]}" \
    "$scratch" "fuzz/corpus/$fuzzer" 2>"build-fuzz/fuzz_$fuzzer.log" || {
    tail -n 40 "build-fuzz/fuzz_$fuzzer.log"
    echo "fuzz_$fuzzer found a fault; its input is in $findings/" >&2
    exit 1
  }
  grep -E '^Done' "build-fuzz/fuzz_$fuzzer.log" || true
done
