#!/usr/bin/env bash
# list_library_skills with a status refresh over 1,000 library skills, each deployed into three
# agent folders (half the deployments links, half copies), against a bare stat walk over the same
# folders (`find -printf '%s %T@ %p\n'` over the library and the three agent folders), in one run:
#   cold: the first refresh of a fresh process (empty manifest cache; the OS page cache is warm);
#   warm: refreshes of the unchanged library after a first one;
#   plain: the listing without refresh.
# Each listing also reports how long it kept the database lock: lock_total_ms (all waits of a
# second thread taking the lock over and over) and lock_max_ms (its longest single wait).
# Usage: bench/library_listing_bench.sh [path/to/velmor_bench]   (default: build/velmor_bench)
# Needs hyperfine (apt-get install -y hyperfine), python3 and findutils.
set -euo pipefail

bench="$(realpath "${1:-build/velmor_bench}")"
[[ -x "$bench" ]] || { echo "no benchmark binary at $bench" >&2; exit 1; }
for tool in hyperfine python3 find; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export VELMOR_LISTING_DIR="$tmp/fixture"

echo "building the library in $VELMOR_LISTING_DIR ..."
"$bench" --benchmark_filter='^BM_ListingPlain/' --benchmark_min_time=0.01 >/dev/null

for run in 1 2 3 4 5; do
  "$bench" --benchmark_filter='^BM_ListingRefreshCold/' --benchmark_format=json \
    >"$tmp/cold-$run.json"
done
"$bench" --benchmark_filter='^BM_Listing(RefreshWarm|Plain)/' --benchmark_repetitions=5 \
  --benchmark_format=json >"$tmp/warm.json"

f="$VELMOR_LISTING_DIR"
hyperfine --style basic --warmup 3 --runs 20 --export-json "$tmp/find.json" \
  -n find-printf "find '$f/library' '$f/agent-0' '$f/agent-1' '$f/agent-2' -printf '%s %T@ %p\n' >/dev/null"

python3 - "$tmp" <<'PY'
import glob, json, statistics, sys
tmp = sys.argv[1]

def runs(report, prefix):
    return [b for b in report["benchmarks"]
            if b["name"].startswith(prefix) and b.get("run_type") == "iteration"]

cold = [b for path in sorted(glob.glob(f"{tmp}/cold-*.json")) for b in runs(json.load(open(path)), "BM_ListingRefreshCold")]
warm_report = json.load(open(f"{tmp}/warm.json"))
warm = runs(warm_report, "BM_ListingRefreshWarm")
plain = runs(warm_report, "BM_ListingPlain")
walk = json.load(open(f"{tmp}/find.json"))["results"][0]
walk_ms = statistics.median(walk["times"]) * 1000

def line(label, rows):
    t = statistics.median(r["real_time"] for r in rows)
    held = statistics.median(r["lock_total_ms"] for r in rows)
    longest = max(r["lock_max_ms"] for r in rows)
    print(f"{label:28s} {t:8.1f} ms   {t / walk_ms:5.2f}x walk   "
          f"lock held {held:6.1f} ms, longest {longest:6.1f} ms")
    return t

print()
print(f"{'find -printf stat walk':28s} {walk_ms:8.1f} ms   (median of {len(walk['times'])})")
line(f"refresh, cold ({len(cold)} procs)", cold)
w = line(f"refresh, warm ({len(warm)} reps)", warm)
line(f"no refresh ({len(plain)} reps)", plain)
print(f"warm refresh / stat walk: {w / walk_ms:.2f}x  (target <= 2x)")
PY
