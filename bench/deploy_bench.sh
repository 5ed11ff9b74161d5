#!/usr/bin/env bash
# Deploy and removal figures through velmor-headless (see deploy_bench.mjs).
# Usage: bench/deploy_bench.sh [build folder]   (default: build; needs velmor-headless,
# velmor_fake_agent_100ms and libvelmor_no_symlinks.so built there, node, sqlite3 and
# tests/e2e/node_modules for the shared temporary-home helper)
set -euo pipefail
build="$(realpath "${1:-build}")"
for file in velmor-headless velmor_fake_agent_100ms libvelmor_no_symlinks.so; do
  [[ -e "$build/$file" ]] || { echo "missing $build/$file (cmake --build $build)" >&2; exit 1; }
done
for tool in node sqlite3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
[[ -d "$(dirname "$0")/../tests/e2e/node_modules" ]] ||
  { echo "run scripts/bootstrap.sh (or npm ci in tests/e2e) first" >&2; exit 1; }
exec node "$(dirname "$0")/deploy_bench.mjs" "$build"
