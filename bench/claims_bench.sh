#!/usr/bin/env bash
# The identity index refresh (1,000 attributed space skills, 1,000 stale files) and the reconcile
# of cloud claims (500 new folders in 5 workspaces), once on the disk of the temp folder and once
# in memory (/dev/shm), so that the file system's share can be told from the program's.
# Reports the refresh time (target: under 1 s), and the reconcile's total time, its time under
# the database lock (gathering and matching) and the registration time without the lock; the
# matching runs with the space folders moved away (see claims_bench.cpp).
# Usage: bench/claims_bench.sh [path/to/velmor_bench]   (default: build/velmor_bench)
set -euo pipefail

source "$(dirname "$0")/bench_common.sh"
bench="$(bench_binary "${1:-}")"
require_tools python3

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

run() {  # $1: label, $2: temp folder for the fixtures
  TMPDIR="$2" "$bench" --benchmark_filter='^BM_(IndexRefresh|Reconcile)/' \
    --benchmark_format=json >"$tmp/$1.json"
}
run disk "${TMPDIR:-/tmp}"
[[ -d /dev/shm ]] && run memory /dev/shm

python3 - "$tmp" <<'PY'
import json, os, sys
tmp = sys.argv[1]
for label in ("disk", "memory"):
    path = f"{tmp}/{label}.json"
    if not os.path.exists(path):
        continue
    rows = {b["name"].split("/")[0]: b for b in json.load(open(path))["benchmarks"]}
    refresh, reconcile = rows["BM_IndexRefresh"], rows["BM_Reconcile"]
    print(f"{label}:")
    print(f"  index refresh, 1,000 entries + 1,000 stale files: {refresh['real_time']:8.1f} ms"
          f"  (cpu {refresh['cpu_time']:.1f} ms; target < 1000 ms)")
    print(f"  reconcile, 500 folders in 5 workspaces:          {reconcile['real_time']:8.1f} ms")
    print(f"    under the database lock:                       {reconcile['lock_ms']:8.1f} ms")
    print(f"    registration, without the lock:                {reconcile['register_ms']:8.1f} ms")
print(f"load average: {open('/proc/loadavg').read().split()[:3]}")
PY
