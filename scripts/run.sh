#!/usr/bin/env bash
# Builds the suite and runs the station utility on the default simulated
# machine, showing what it does. Extra arguments go to the program
# (for example: --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_WERROR=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target Corvina
exec "$build"/programs/Corvina "$@"
