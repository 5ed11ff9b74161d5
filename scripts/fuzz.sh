#!/usr/bin/env bash
# Builds the libFuzzer programs (the `fuzz` preset: clang 19, AddressSanitizer, UBSan) and runs
# one target, or every target in turn, for the given number of seconds each:
#
#   scripts/fuzz.sh <target|all> <seconds>
#
# Targets: the names in tests/fuzz/fuzz_targets.h (arg_reader, stored_json, ...). The seeds in
# tests/fuzz/corpus/<target>/ are read, never changed; inputs the fuzzer finds go to
# build-fuzz/corpus/<target>/ and crash inputs to build-fuzz/crashes/<target>/. A crash input
# belongs in tests/fuzz/corpus/<target>/ with a name that says what it is, next to its fix. Not
# part of CI; installs clang 19 and its libFuzzer runtime when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 2 ]; then
  echo "usage: $0 <target|all> <seconds>" >&2
  exit 2
fi
target=$1
seconds=$2

if ! command -v clang++-19 >/dev/null || [ ! -e /usr/lib/llvm-19/lib/clang/19/lib/linux/libclang_rt.fuzzer-x86_64.a ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
  $sudo_cmd apt-get install -y clang-19 libclang-rt-19-dev
fi

[ -f build-fuzz/CMakeCache.txt ] || nice cmake --preset fuzz
nice cmake --build build-fuzz --target velmor_fuzz -j3

if [ "$target" = all ]; then
  targets=$(sed -n 's/^ *{"\([a-z_]*\)", [a-z_]*::fuzz_one_input},$/\1/p' tests/fuzz/fuzz_targets.h)
else
  targets=$target
fi

status=0
for t in $targets; do
  if [ ! -x "build-fuzz/fuzz_$t" ]; then
    echo "no fuzz target $t" >&2
    exit 2
  fi
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t"
  echo "=== $t: ${seconds} s ==="
  nice "build-fuzz/fuzz_$t" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
    -dict=tests/fuzz/fuzz.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/crashes/$t/" -print_final_stats=1 || status=1
done
exit $status
