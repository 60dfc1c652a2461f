#!/usr/bin/env bash
# Builds the benchmarks in a Release build and prints each figure beside its
# target: one monitor tick's own work at N networks, the profile store and
# its pages' actions with 1,000 profiles, and the WAPI library's
# cryptography beside OpenSSL's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j3 --target bench_monitor_tick bench_profile_store bench_profile_pages bench_wapi >/dev/null
out="$build/results"
mkdir -p "$out"
"$build/tests/station/bench/bench_monitor_tick" --benchmark_format=console \
  --benchmark_out="$out/monitor_tick.json" --benchmark_out_format=json
# The profile store's machine keeps its disk in a host folder; in memory,
# the figures are the store's own work and not the host file system's
# flush of each replaced file.
shm=""
[ -d /dev/shm ] && shm=/dev/shm
TMPDIR="${shm:-${TMPDIR:-/tmp}}" "$build/tests/station/bench/bench_profile_store" --benchmark_format=console \
  --benchmark_out="$out/profile_store.json" --benchmark_out_format=json
TMPDIR="${shm:-${TMPDIR:-/tmp}}" "$build/tests/station/bench/bench_profile_pages" --benchmark_format=console \
  --benchmark_out="$out/profile_pages.json" --benchmark_out_format=json
"$build/tests/wapi/bench_wapi" --benchmark_format=console \
  --benchmark_out="$out/wapi.json" --benchmark_out_format=json
python3 - "$out/monitor_tick.json" "$out/profile_store.json" "$out/profile_pages.json" "$out/wapi.json" <<'PY'
import json, sys
targets = {
    "MonitorTick/500": ("cpu", 1.0, "at most 1 ms of CPU"),
    "ReadWholeProfile": ("real", 5.0, "at most 5 ms"),
    "ActivateProfile": ("real", 5.0, "at most 5 ms"),
    "ListNames": ("real", 5.0, "at most 5 ms"),
    "SaveProfile": ("real", 5.0, "at most 5 ms"),
    "ImportProfile": ("real", 5.0, "at most 5 ms"),
    "DeleteProfile": ("real", 5.0, "at most 5 ms"),
    # The pages' actions as the user waits for them, list refresh included.
    "RefreshList": ("real", 5.0, "at most 5 ms"),
    "AddThenOk": ("real", 5.0, "at most 5 ms"),
    "EditThenOk": ("real", 5.0, "at most 5 ms"),
    "ImportFromList": ("real", 5.0, "at most 5 ms"),
    "DeleteFromList": ("real", 5.0, "at most 5 ms"),
    "Activate": ("real", 5.0, "at most 5 ms"),
}
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
def short(ms):  # a figure in the unit that suits it
    return "%.1f ns" % (ms * 1e6) if ms < 1e-3 else "%.2f us" % (ms * 1e3) if ms < 1 else "%.3f ms" % ms
print("\n%-28s %14s   %s" % ("benchmark", "figure", "target"))
for path in sys.argv[1:]:
    runs = json.load(open(path))["benchmarks"]
    cpu = {b["name"]: b["cpu_time"] * scale[b["time_unit"]] for b in runs if "cpu_time" in b}
    for b in runs:
        name = b["name"]
        if name.startswith("OpenSsl_"):
            continue
        if "OpenSsl_" + name in cpu:
            ours, theirs = cpu[name], cpu["OpenSsl_" + name]
            print("%-28s %14s   OpenSSL %s: %.2fx its time%s" % (
                name, short(ours), short(theirs), ours / theirs, "  ok" if ours <= theirs else "  OVER"))
            continue
        if b.get("aggregate_name") in ("BigO", "RMS"):
            if b["aggregate_name"] == "BigO":
                want = "O(N)"
                print("%-28s %14s   %s" % (name, b.get("big_o", "?"), "grows linearly (" + want + ")"))
            continue
        ms = b["cpu_time"] * scale[b["time_unit"]]
        real = b["real_time"] * scale[b["time_unit"]]
        kind, limit, text = targets.get(name, (None, None, "linear in the file's size" if any(w in name for w in ("Import", "Export", "Save", "Delete")) else ""))
        figure = ms if kind == "cpu" else real
        verdict = ""
        if limit is not None:
            verdict = "  ok" if figure <= limit else "  OVER"
        print("%-28s %11.3f ms   %s%s" % (name, figure, text, verdict))
PY
