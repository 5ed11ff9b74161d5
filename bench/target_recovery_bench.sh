#!/usr/bin/env bash
# Start-up recovery of deployment targets on 200 skills (linked into an agent and copied into a
# project), and what the sync before a destructive step adds to a mode switch, a push and a pull
# (target_recovery_bench.cpp). The tree is made below the current folder, not in /tmp, which may
# be a RAM file system where a sync costs nothing.
# Usage: bench/target_recovery_bench.sh [path/to/velmor_bench]   (default: build/velmor_bench)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench="$(bench_binary "${1:-build/velmor_bench}")"

tmp="$(mktemp -d -p "$PWD" .target-recovery-bench.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
run_benchmarks VELMOR_TARGET_RECOVERY_DIR "$tmp/tree" \
  '^BM_(RecoverTargets|ReadDeploymentRows|Command)' "$tmp/report.json"

us() { awk -v ms="$(inproc_ms "$1" "$tmp/report.json")" 'BEGIN { printf "%.0f", ms }'; }
printf '%-52s %8s us\n' "start-up pass, nothing to settle" "$(us BM_RecoverTargets/0/real_time)"
printf '%-52s %8s us\n' "start-up pass, one interrupted switch undone" \
  "$(us BM_RecoverTargets/1/real_time)"
printf '%-52s %8s us\n' "(all 400 deployment rows read, for comparison)" \
  "$(us BM_ReadDeploymentRows/real_time)"
echo
for c in 0 1 2; do
  name=("switch link -> copy -> link" "push of one changed file" "pull of one changed file")
  without="$(inproc_ms "BM_Command/$c/0/iterations:30/real_time" "$tmp/report.json")"
  with="$(inproc_ms "BM_Command/$c/1/iterations:30/real_time" "$tmp/report.json")"
  awk -v n="${name[$c]}" -v a="$without" -v b="$with" 'BEGIN {
    printf "%-32s %8.1f ms unsynced  %8.1f ms synced  (+%.1f ms)\n", n, a, b, b - a }'
done
