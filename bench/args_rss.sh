#!/usr/bin/env bash
# Peak resident memory of reading a 20 MiB `files` argument, measured with /usr/bin/time -v on the
# benchmark binary's single-read mode. The same mode with an empty argument gives the baseline.
# Usage: bench/args_rss.sh [path/to/velmor_bench]   (default: build-release/velmor_bench)
set -euo pipefail

bench="${1:-build-release/velmor_bench}"
[[ -x "$bench" ]] || { echo "no benchmark binary at $bench" >&2; exit 1; }

# Prints "<peak kB> <text bytes>" for one run of BM_FilesArgumentPeak/<MiB>.
measure() {
  local json time_log
  json="$(mktemp)"
  time_log="$(mktemp)"
  /usr/bin/time -v "$bench" --benchmark_filter="^BM_FilesArgumentPeak/$1/" \
    --benchmark_format=json --benchmark_out="$json" >/dev/null 2>"$time_log"
  local peak text
  peak="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$time_log")"
  text="$(grep -o '"text_bytes": [0-9.e+]*' "$json" | awk '{printf "%d", $2}')"
  rm -f "$json" "$time_log"
  echo "$peak $text"
}

read -r base_kb _ <<<"$(measure 0)"
read -r peak_kb text_bytes <<<"$(measure 20)"
text_kb=$((text_bytes / 1024))
echo "files argument text:      $((text_kb / 1024)) MiB (${text_bytes} bytes)"
echo "peak RSS, empty argument: ${base_kb} kB"
echo "peak RSS, 20 MiB argument: ${peak_kb} kB"
awk -v p="$peak_kb" -v b="$base_kb" -v t="$text_kb" 'BEGIN {
  printf "peak / text:              %.2fx (%.2fx above the baseline)\n", p / t, (p - b) / t }'
