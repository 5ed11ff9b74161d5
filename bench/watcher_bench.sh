#!/usr/bin/env bash
# Scan-folder watcher figures through velmor-headless (see watcher_bench.mjs).
# Usage: bench/watcher_bench.sh [build folder]   (default: build; needs velmor-headless built
# there, node, and tests/e2e/node_modules for the shared temporary-home helper)
set -euo pipefail
build="$(realpath "${1:-build}")"
[[ -x "$build/velmor-headless" ]] || { echo "missing $build/velmor-headless (cmake --build $build)" >&2; exit 1; }
command -v node >/dev/null || { echo "node is needed" >&2; exit 1; }
[[ -d "$(dirname "$0")/../tests/e2e/node_modules" ]] ||
  { echo "run scripts/bootstrap.sh (or npm ci in tests/e2e) first" >&2; exit 1; }
exec node "$(dirname "$0")/watcher_bench.mjs" "$build"
