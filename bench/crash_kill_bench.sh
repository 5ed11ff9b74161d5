#!/usr/bin/env bash
# Kills velmor-headless after random delays during an update of a 2,000-file cloud skill, a pull,
# a link -> copy switch and a migration of 150 linked skills (30 kills each by default), starts it
# again and reports skills dropped (target 0) and the first start with its recovery against an
# ordinary start of a library of 200 skills (target < 2x). Not a test: the kills land where
# chance puts them. See crash_kill_bench.py.
# Usage: bench/crash_kill_bench.sh [path/to/velmor-headless] [runs] [update|pull|switch|migrate...]
set -euo pipefail
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }
host="${1:-build/velmor-headless}"
shift || true
exec python3 "$(dirname "$0")/crash_kill_bench.py" "$host" "$@"
