#!/usr/bin/env bash
# Builds the suite's programs Corvina and Wanpick and runs the station
# utility on the default simulated machine (with the soft-AP utility beside
# it, for the mode swap), showing what it does, and writes
# a PNG picture of its main window (build/release/corvina-main.png). Extra
# arguments go to the program (for example: --script FILE, or --png FILE
# for another picture path); with --softap first it runs the soft-AP
# utility's demo instead. The WAN selector then runs on its own:
# build/release/programs/Wanpick.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_WERROR=OFF >/dev/null
if [ "${1:-}" = "--softap" ]; then
  # The soft-AP utility's demo: access-point start-up, a station of the air
  # associating, and the hand-back to station mode.
  shift
  cmake --build "$build" -j"$(nproc)" --target Belvane
  exec "$build"/programs/Belvane "$@"
fi
cmake --build "$build" -j"$(nproc)" --target Corvina Wanpick
exec "$build"/programs/Corvina --png "$build/corvina-main.png" "$@"
