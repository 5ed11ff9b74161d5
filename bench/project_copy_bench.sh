#!/usr/bin/env bash
# Push and pull of a project copy of a 500-file, 50 MiB skill (project_copy_bench.cpp), against
# `cp -a` of the same tree in the same run; also against `cp -a` plus `openssl dgst -sha256` over
# the tree's files, the least a push or pull must do when every file changed (it has to hash what
# it copies).
# Usage: bench/project_copy_bench.sh [path/to/velmor_bench]   (default: build/velmor_bench)
# Needs hyperfine (apt-get install -y hyperfine), openssl and coreutils.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench="$(bench_binary "${1:-build/velmor_bench}")"
require_tools hyperfine cp openssl find xargs

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
tree="$tmp/tree"

# The benchmark leaves its last tree in $tree, which the baselines then copy and hash.
run_benchmarks VELMOR_PROJECT_COPY_DIR "$tree" '^BM_Project(Push|Pull)/' "$tmp/inproc.json"
skill="$tree/library/big"
echo "skill: $(find "$skill" -type f | wc -l) files, $(du -sm "$skill" | cut -f1) MiB"

hyperfine --style basic --warmup 2 --runs 15 --prepare "rm -rf '$tmp/dst'" \
  --export-csv "$tmp/cp.csv" \
  -n cp "cp -a '$skill' '$tmp/dst'" \
  -n cp+sha256 "cp -a '$skill' '$tmp/dst' && find '$skill' -type f -print0 | xargs -0 openssl dgst -sha256 >/dev/null" >&2
cp_ms="$(awk -F, '$1 == "cp" {print $2 * 1000}' "$tmp/cp.csv")"
cp_hash_ms="$(awk -F, '$1 == "cp+sha256" {print $2 * 1000}' "$tmp/cp.csv")"

echo
printf '%-30s %9.1f ms\n' "cp -a" "$cp_ms"
printf '%-30s %9.1f ms\n' "cp -a + openssl sha256" "$cp_hash_ms"
for name in Push Pull; do
  for changed in 1 500; do
    ms="$(inproc_ms "BM_Project$name/$changed/iterations:10/real_time" "$tmp/inproc.json")"
    awk -v n="$name" -v c="$changed" -v m="$ms" -v cp="$cp_ms" -v ch="$cp_hash_ms" 'BEGIN {
      printf "%-30s %9.1f ms  %5.2fx cp -a  %5.2fx cp -a + sha256  (target <= 1.5x cp -a)\n",
             tolower(n) ", " c " file(s) changed", m, m / cp, m / ch }'
  done
done
