#!/usr/bin/env bash
# Builds everything with warnings as errors and with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DKV_SANITIZE=ON -DKV_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# The fuzz targets build with clang: one of them (it needs no machine, so it
# builds in seconds) is built here too, so that code clang refuses shows now
# rather than when the fuzzers next run.
scripts/fuzz.sh build wai_message
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# No rerun: a test that needs a second try hides a race a user would meet.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
