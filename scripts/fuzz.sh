#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a chosen time over a copy of
# its seed corpus (new inputs go to build/fuzz/corpus/<target>).
#   scripts/fuzz.sh [SECONDS_EACH] [TARGET...]     default: 60 s, every target
#   scripts/fuzz.sh build [TARGET...]              build them only (the test
#                                                  command builds one this way)
# FUZZ_JOBS (default 2) targets run at once; FUZZ_TMPDIR is where the targets'
# machines live (default a memory file system). A target that finds a fault
# stops and leaves its crash-* input in build/fuzz/; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
seconds=${1:-60}
shift || true
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DKV_FUZZ=ON -DKV_WERROR=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(ls tests/fuzz/corpus))  # every target has its seed corpus there
fi
cmake --build "$build" -j3 --target $(printf 'fuzz_%s ' "${targets[@]}")
if [ "$seconds" = build ]; then exit 0; fi
# The targets' machines keep their disks in a host folder: on a memory file
# system the stores' whole-file replacements cost a tenth of what they cost on
# a disk. The folder, with what a target that stopped on a fault left in it,
# goes at the end.
machines=${FUZZ_TMPDIR:-}
if [ -z "$machines" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then machines=/dev/shm; fi
machines=$(mktemp -d "${machines:-${TMPDIR:-/tmp}}/kv-fuzz.XXXXXX")
trap 'rm -rf "$machines"' EXIT
export TMPDIR=$machines
# AddressSanitizer's defaults (a 256 MB quarantine, every allocation filled on
# its first 4 KB) make the targets that allocate per input touch fresh pages
# all the time: the merge target runs twice as fast without them. Options the
# caller gives win.
export ASAN_OPTIONS="quarantine_size_mb=16:max_malloc_fill_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
status=0
run() {
  local t=$1 corpus="$build/corpus/$1"
  mkdir -p "$corpus"
  if "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/" \
       "$corpus" "tests/fuzz/corpus/$t" >"$build/fuzz_$t.log" 2>&1; then
    echo "fuzz_$t: clean for ${seconds}s, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$t.log" | grep -o '[0-9]*$') inputs"
  else
    echo "fuzz_$t: FAULT (log $build/fuzz_$t.log)"
    return 1
  fi
}
jobs=${FUZZ_JOBS:-2}
pids=()
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
