#!/usr/bin/env bash
# Agent detection and the skill scan, in one run:
#   detection: the 24 table rows, each with a fake program that takes 100 ms to answer
#              "--version", against one such probe alone (goal: under 2x one probe), and 24
#              programs that answer at once (what starting 24 processes costs here);
#   detection with every version already asked (what each command that detects the agents
#              pays): three rows' folders and no program, and every row installed; with the PATH
#              folders' listings kept and asking for every name (goal: kept <= 0.3 ms);
#   scan:      24 agent skill folders and 5 projects holding 2,000 skills of 10 files, cold
#              (empty manifest cache: every file hashed) and warm (cache filled), the warm scan
#              against a bare stat walk of the same folders, `find -printf '%s %T@ %p\n'`, timed
#              in the same benchmark run and again by hyperfine (goal: warm <= 2x the walk).
# Usage: bench/agents_bench.sh [path/to/velmor_bench]   (default: build/velmor_bench)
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
run_benchmarks VELMOR_AGENTS_TREE "$tree" '^BM_Agents' "$tmp/inproc.json"
echo "tree: $(find "$tree/home" "$tree/projects" -type f | wc -l) files," \
  "$(find "$tree/home" "$tree/projects" -name SKILL.md | wc -l) skills"

walk_hf="$(hyperfine_walk_ms "$tmp/walk.csv" "$tree/home" "$tree/projects")"

probe="$(inproc_ms BM_AgentsOneProbe/iterations:10/real_time "$tmp/inproc.json")"
detect="$(inproc_ms BM_AgentsDetect24/iterations:10/real_time "$tmp/inproc.json")"
instant="$(inproc_ms BM_AgentsDetect24Instant/iterations:10/real_time "$tmp/inproc.json")"
# microseconds
kept0="$(inproc_ms BM_AgentsDetectKept/0/real_time "$tmp/inproc.json")"
kept1="$(inproc_ms BM_AgentsDetectKept/1/real_time "$tmp/inproc.json")"
each0="$(inproc_ms BM_AgentsDetectAskEach/0/real_time "$tmp/inproc.json")"
each1="$(inproc_ms BM_AgentsDetectAskEach/1/real_time "$tmp/inproc.json")"
cold="$(inproc_ms BM_AgentsScanCold/real_time "$tmp/inproc.json")"
warm="$(inproc_ms BM_AgentsScanWarm/real_time "$tmp/inproc.json")"
walk="$(inproc_ms BM_AgentsFindWalk/real_time "$tmp/inproc.json")"

echo
awk -v k0="$kept0" -v k1="$kept1" -v e0="$each0" -v e1="$each1" \
    -v p="$probe" -v d="$detect" -v i="$instant" -v c="$cold" -v w="$warm" -v f="$walk" \
    -v h="$walk_hf" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  printf "one --version probe (100 ms program):   %8.1f ms\n", p
  printf "detection, 24 such programs:            %8.1f ms  (%.2fx one probe; goal < 2x)\n", d, d / p
  printf "detection, 24 instant programs:         %8.1f ms  (process start-up cost here)\n", i
  printf "detection, versions kept, 3 rows:       %8.3f ms  (asking every name: %.3f ms; goal <= 0.3)\n", k0 / 1000, e0 / 1000
  printf "detection, versions kept, 24 rows:      %8.3f ms  (asking every name: %.3f ms)\n", k1 / 1000, e1 / 1000
  printf "scan, cold manifest cache:              %8.1f ms\n", c
  printf "scan, warm manifest cache:              %8.1f ms\n", w
  printf "find -printf walk, same run:            %8.1f ms\n", f
  printf "find -printf walk, hyperfine:           %8.1f ms\n", h
  printf "warm scan / walk (same run):            %8.2fx  (goal <= 2x)\n", w / f
  printf "load average during the run:            %s\n", load
}'
