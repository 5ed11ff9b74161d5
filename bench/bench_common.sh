# Shared pieces of the benchmark scripts; source it after `set -euo pipefail`.

# The benchmark binary: the script's first argument or build/velmor_bench, made absolute.
bench_binary() {
  local bench
  bench="$(realpath "${1:-build/velmor_bench}")"
  [[ -x "$bench" ]] || { echo "no benchmark binary at $bench" >&2; exit 1; }
  echo "$bench"
}

# Stops with a message when one of the named tools is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
  done
}

# The mean real time (ms) of benchmark $1 in the Google Benchmark JSON report $2.
inproc_ms() {
  awk -v name="$1" '
    /"name":/ { current = $0 }
    /"real_time":/ && index(current, "\"" name "_mean\"") { gsub(/[,]/, "", $2); print $2; exit }
  ' "$2"
}

# Runs the benchmarks matching filter $3 five times each, with environment variable $1 naming
# the tree folder $2, and writes the JSON report to $4.
run_benchmarks() {
  env "$1=$2" "$bench" --benchmark_filter="$3" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$4"
}

# The mean time (ms) hyperfine measures for `find -printf '%s %T@ %p\n'` over the folders given
# (its CSV report goes to $1).
hyperfine_walk_ms() {
  local csv="$1" folders=""
  shift
  for folder in "$@"; do folders+=" '$folder'"; done
  hyperfine --style basic --warmup 3 --runs 20 --export-csv "$csv" \
    -n find-printf "find$folders -printf '%s %T@ %p\n' >/dev/null" >&2
  awk -F, '$1 == "find-printf" {print $2 * 1000}' "$csv"
}

# Runs the node benchmark bench/$1 against the build folder $2 (default: build), after checking
# that what the headless benchmarks need is there: velmor-headless, the stand-in agent program
# and the no-symlink preload in the build folder, node, sqlite3, and tests/e2e/node_modules for
# the shared temporary-home helper.
run_headless_bench() {
  local script="$1" build file
  build="$(realpath "${2:-build}")"
  for file in velmor-headless velmor_fake_agent_100ms libvelmor_no_symlinks.so; do
    [[ -e "$build/$file" ]] || { echo "missing $build/$file (cmake --build $build)" >&2; exit 1; }
  done
  require_tools node sqlite3
  [[ -d "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/node_modules" ]] ||
    { echo "run scripts/bootstrap.sh (or npm ci in tests/e2e) first" >&2; exit 1; }
  exec node "$(dirname "${BASH_SOURCE[0]}")/$script" "$build"
}
