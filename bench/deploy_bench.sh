#!/usr/bin/env bash
# Deploy and removal figures through velmor-headless (see deploy_bench.mjs).
# Usage: bench/deploy_bench.sh [build folder]   (default: build)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
run_headless_bench deploy_bench.mjs "${1:-}"
