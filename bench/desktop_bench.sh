#!/usr/bin/env bash
# Runs desktop_bench.mjs against build/velmor on a virtual display with a private session bus.
set -euo pipefail
cd "$(dirname "$0")"
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- node desktop_bench.mjs "$@"
