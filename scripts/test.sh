#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: C++ unit and integration tests, web unit
# tests, and end-to-end journeys against the real program on a virtual display. Prints each
# runner's summary; fails when any runner failed.
set -uo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
scripts/bootstrap.sh || exit 1
echo "set-up and build took $((SECONDS - started)) s"
[ -d .tools/node ] && export PATH="$PWD/.tools/node/node_modules/node/bin:$PATH"

declare -A results
run_suite() {  # name, command...
  local name=$1
  shift
  echo
  echo "=== $name ==="
  local began=$SECONDS
  if "$@"; then results[$name]=passed; else results[$name]=FAILED; fi
  results[$name]+=" ($((SECONDS - began)) s)"
}

run_suite "C++ tests (ctest)" bash -c 'cd build && ctest --output-on-failure -j"$(nproc)"'
run_suite "cloud stand-in tests (node)" bash -c 'cd tests/cloud-standin && npm test --silent'
run_suite "web unit tests (vitest)" bash -c 'cd web && npx vitest run --passWithNoTests'
run_suite "end-to-end tests (WebKitWebDriver)" tests/e2e/run.sh

echo
echo "=== summary ==="
status=0
for name in "C++ tests (ctest)" "cloud stand-in tests (node)" "web unit tests (vitest)" "end-to-end tests (WebKitWebDriver)"; do
  echo "$name: ${results[$name]}"
  [[ "${results[$name]}" == passed* ]] || status=1
done
exit $status
