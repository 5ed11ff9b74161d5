#!/usr/bin/env bash
# scan_agents with the library's part of it, in one run:
#   cold: 24 agent skill folders and 5 projects holding 2,000 skills of 10 files (48 of them
#         links into another skill manager's store, 24 links into the library) and 40 skill
#         folders unregistered in the library root; empty manifest cache and a new database, so
#         every file is hashed, the 48 linked skills are copied into the library and re-pointed,
#         and every link and root skill is recorded;
#   warm: the same command again (nothing left to adopt or register);
#   the warm command against the warm scan alone and against a bare stat walk of the same
#   folders, `find -printf '%s %T@ %p\n'`, timed in the same benchmark run and again by
#   hyperfine (goal: warm command <= 2x the walk).
# Usage: bench/library_bench.sh [path/to/velmor_bench]   (default: build/velmor_bench)
# Needs hyperfine (apt-get install -y hyperfine) and findutils.
set -euo pipefail

source "$(dirname "$0")/bench_common.sh"
bench="$(bench_binary "${1:-}")"
require_tools hyperfine find awk

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
tree="$tmp/tree"
mkdir -p "$tree"

echo "building the tree in $tree and running the benchmarks ..."
run_benchmarks VELMOR_LIBRARY_TREE "$tree" '^BM_Library' "$tmp/inproc.json"
echo "tree: $(find "$tree/home" "$tree/projects" -type f | wc -l) files," \
  "$(find -L "$tree/home" "$tree/projects" -name SKILL.md 2>/dev/null | wc -l) SKILL.md reachable"

walk_hf="$(hyperfine_walk_ms "$tmp/walk.csv" "$tree/home" "$tree/projects")"

cold="$(inproc_ms BM_LibraryScanAgentsCold/iterations:5/real_time "$tmp/inproc.json")"
warm="$(inproc_ms BM_LibraryScanAgentsWarm/real_time "$tmp/inproc.json")"
alone="$(inproc_ms BM_LibraryScanAloneWarm/real_time "$tmp/inproc.json")"
walk="$(inproc_ms BM_LibraryFindWalk/real_time "$tmp/inproc.json")"

echo
awk -v c="$cold" -v w="$warm" -v a="$alone" -v f="$walk" -v h="$walk_hf" \
    -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  printf "scan_agents, cold:                      %8.1f ms\n", c
  printf "scan_agents, warm:                      %8.1f ms\n", w
  printf "agent scan alone, warm:                 %8.1f ms\n", a
  printf "find -printf walk, same run:            %8.1f ms\n", f
  printf "find -printf walk, hyperfine:           %8.1f ms\n", h
  printf "warm scan_agents / walk (same run):     %8.2fx  (goal <= 2x)\n", w / f
  printf "warm scan alone / walk (same run):      %8.2fx\n", a / f
  printf "load average during the run:            %s\n", load
}'
