#!/usr/bin/env bash
# Ingest and removal figures per call through velmor-headless (see ingest_remove_bench.mjs).
# Usage: bench/ingest_remove_bench.sh [build folder]   (default: build)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
run_headless_bench ingest_remove_bench.mjs "${1:-}"
