#!/usr/bin/env bash
# Runs the end-to-end journeys against build/velmor on a virtual display with a private session
# bus and an unlocked keyring. Usage: tests/e2e/run.sh [test files...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(*.test.mjs)
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- bash -c '
  set -euo pipefail
  keyring_home=$(mktemp -d)
  eval "$(printf %s velmor-ci | HOME=$keyring_home gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
  export GNOME_KEYRING_CONTROL
  node --test --test-concurrency=1 --test-timeout=600000 "$@"
' bash "${files[@]}"
