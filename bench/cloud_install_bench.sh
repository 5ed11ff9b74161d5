#!/usr/bin/env bash
# A cloud install of a 2,000-file, 100 MiB skill through the headless host, no targets: argument
# reading, verification, placement and the rows. Measured with /usr/bin/time -v: the host's wall
# time and peak resident memory, against the same host reading the same arguments and refusing
# the call (confirmOverwrite left out, the last argument read) and `openssl dgst -sha256` over
# the 100 MiB. Targets: peak RSS below 2x the argument line, wall time at most 2x (reading alone
# + openssl).
# Usage: bench/cloud_install_bench.sh [path/to/velmor-headless] [files] [MiB]
#        (defaults: build/velmor-headless, 2000, 100)
set -euo pipefail

host="$(realpath "${1:-build/velmor-headless}")"
files="${2:-2000}"
mib="${3:-100}"
[[ -x "$host" ]] || { echo "no headless host at $host" >&2; exit 1; }
for tool in python3 openssl; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
python3 "$(dirname "$0")/cloud_install_payload.py" "$tmp" "$files" "$mib"

# Runs the host in a fresh home on one input file; prints "<wall s> <peak kB>" and keeps the
# answer in $tmp/answer.
measure() {
  local home="$tmp/run-$RANDOM" log="$tmp/time.log"
  mkdir -p "$home/home" "$home/data" "$home/cache" "$home/config" "$home/runtime" "$home/none"
  chmod 700 "$home/runtime"
  env -i HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" PATH="$home/none" \
    /usr/bin/time -v "$host" <"$1" >"$tmp/answer" 2>"$log"
  local wall peak
  wall="$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
    for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$log")"
  peak="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")"
  rm -rf "$home"
  echo "$wall $peak"
}

line_bytes="$(stat -c %s "$tmp/install.jsonl")"
read -r parse_s parse_kb <<<"$(measure "$tmp/parse_only.jsonl")"
grep -q '"err":"invalid args `confirmOverwrite`' "$tmp/answer" ||
  { echo "the reading-only call answered: $(head -c 300 "$tmp/answer")" >&2; exit 1; }
read -r install_s install_kb <<<"$(measure "$tmp/install.jsonl")"
grep -q '"ok":{"librarySkillId"' "$tmp/answer" ||
  { echo "the install answered: $(head -c 300 "$tmp/answer")" >&2; exit 1; }
openssl_s="$( { /usr/bin/time -f %e openssl dgst -sha256 "$tmp/content.bin" >/dev/null; } 2>&1)"

awk -v line="$line_bytes" -v ps="$parse_s" -v pk="$parse_kb" -v is="$install_s" \
  -v ik="$install_kb" -v os="$openssl_s" -v files="$files" -v mib="$mib" 'BEGIN {
  printf "payload:                   %d files, %d MiB\n", files, mib
  printf "argument line:             %.1f MiB\n", line / 1048576
  printf "reading alone:             %.2f s, peak RSS %.1f MiB\n", ps, pk / 1024
  printf "openssl dgst -sha256:      %.2f s\n", os
  printf "install:                   %.2f s, peak RSS %.1f MiB\n", is, ik / 1024
  printf "wall / (reading + openssl): %.2fx (target <= 2x)\n", is / (ps + os)
  printf "peak RSS / argument line:  %.2fx (target < 2x)\n", ik * 1024 / line
}'
