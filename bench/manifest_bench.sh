#!/usr/bin/env bash
# Manifest building against the practical limits, in one run on the same trees:
#   cold: a manifest of a ~200 MiB tree of many files (every file read and hashed, walk included,
#         files shared over the blocking pool's threads as in the program; also all on one thread)
#         against `openssl dgst -sha256` and `sha256sum` over the same files (found by `find`);
#   warm: rebuilding the manifest of an unchanged 10,000-file tree (metadata only) against a
#         bare stat walk, `find -printf '%s %T@ %p\n'`.
# The cold figures come from hyperfine (whole processes); the warm rebuild is timed inside the
# benchmark binary, since a new process starts with an empty manifest cache.
# Usage: bench/manifest_bench.sh [path/to/velmor_bench]   (default: build-release/velmor_bench)
# Needs hyperfine (apt-get install -y hyperfine), openssl and coreutils.
set -euo pipefail

bench="$(realpath "${1:-build-release/velmor_bench}")"
[[ -x "$bench" ]] || { echo "no benchmark binary at $bench" >&2; exit 1; }
for tool in hyperfine openssl sha256sum find; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cold="$tmp/cold"
warm="$tmp/warm"

# Cold tree: 1,600 files of 4 KiB to 252 KiB (128 KiB on average, ~200 MiB), random content,
# spread over 40 folders two levels deep.
echo "building trees in $tmp ..."
for ((i = 0; i < 1600; i++)); do
  dir="$cold/g$((i % 8))/d$((i % 40))"
  mkdir -p "$dir"
  head -c $((4096 * (1 + (i * 37) % 63))) /dev/urandom >"$dir/file$i.bin"
done
# Warm tree: 10,000 small text files in 100 folders.
for ((d = 0; d < 100; d++)); do mkdir -p "$warm/d$d"; done
for ((i = 0; i < 10000; i++)); do printf 'line %d of a small skill file\n' "$i" >"$warm/d$((i % 100))/f$i.md"; done

cold_bytes="$(find "$cold" -type f -printf '%s\n' | awk '{s += $1} END {print s}')"
cold_files="$(find "$cold" -type f | wc -l)"
echo "cold tree: $cold_files files, $((cold_bytes / 1048576)) MiB; warm tree: 10000 files"
echo

# Mean seconds of the command named $2 in hyperfine's CSV export $1.
mean_of() { awk -F, -v name="$2" '$1 == name {print $2}' "$1"; }

hyperfine --style basic --warmup 2 --runs 10 --export-csv "$tmp/cold.csv" \
  -n velmor "VELMOR_MANIFEST_TREE='$cold' '$bench' --benchmark_filter='^BM_ManifestColdOnce/' >/dev/null" \
  -n velmor-one-thread "VELMOR_MANIFEST_TREE='$cold' '$bench' --benchmark_filter='^BM_ManifestColdOnceAlone' >/dev/null" \
  -n openssl "find '$cold' -type f -print0 | xargs -0 openssl dgst -sha256 >/dev/null" \
  -n sha256sum "find '$cold' -type f -print0 | xargs -0 sha256sum >/dev/null"

hyperfine --style basic --warmup 3 --runs 30 --export-csv "$tmp/walk.csv" \
  -n find-printf "find '$warm' -printf '%s %T@ %p\n' >/dev/null"

VELMOR_MANIFEST_TREE="$cold" VELMOR_MANIFEST_WARM_TREE="$warm" "$bench" \
  --benchmark_filter='^BM_Manifest(Cold|Warm)/' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$tmp/inproc.json"

# The mean real time (ms) of an in-process benchmark from the JSON report.
inproc_ms() {
  awk -v name="$1" '
    /"name":/ { current = $0 }
    /"real_time":/ && index(current, "\"" name "_mean\"") { gsub(/[,]/, "", $2); print $2; exit }
  ' "$tmp/inproc.json"
}

velmor_s="$(mean_of "$tmp/cold.csv" velmor)"
alone_s="$(mean_of "$tmp/cold.csv" velmor-one-thread)"
openssl_s="$(mean_of "$tmp/cold.csv" openssl)"
sha256sum_s="$(mean_of "$tmp/cold.csv" sha256sum)"
find_s="$(mean_of "$tmp/walk.csv" find-printf)"
cold_ms="$(inproc_ms BM_ManifestCold/real_time)"
warm_ms="$(inproc_ms BM_ManifestWarm/real_time)"

echo
awk -v b="$cold_bytes" -v v="$velmor_s" -v a="$alone_s" -v o="$openssl_s" -v s="$sha256sum_s" -v c="$cold_ms" \
    -v w="$warm_ms" -v f="$find_s" 'BEGIN {
  mib = b / 1048576
  printf "cold manifest, whole process:   %8.1f ms  %7.0f MiB/s\n", v * 1000, mib / v
  printf "cold manifest, one thread:      %8.1f ms  %7.0f MiB/s\n", a * 1000, mib / a
  printf "cold manifest, in process:      %8.1f ms  %7.0f MiB/s\n", c, mib / (c / 1000)
  printf "openssl dgst -sha256 (+find):   %8.1f ms  %7.0f MiB/s\n", o * 1000, mib / o
  printf "sha256sum (+find):              %8.1f ms  %7.0f MiB/s\n", s * 1000, mib / s
  printf "throughput vs openssl:          %8.2fx  (goal >= 2x)\n", o / v
  printf "one thread vs openssl:          %8.2fx\n", o / a
  printf "throughput vs sha256sum:        %8.2fx\n", s / v
  printf "warm rebuild, 10,000 files:     %8.1f ms\n", w
  printf "find -printf stat walk:         %8.1f ms\n", f * 1000
  printf "warm rebuild / stat walk:       %8.2fx\n", w / (f * 1000)
}'
