#!/usr/bin/env bash
# Peak resident memory of `read_skill_file` on a large file through the headless host, measured
# with /usr/bin/time -v, against the same host answering one small command (its start-up). The
# answer (about 3.6 bytes of JSON per file byte for random content) goes to a pipe that counts
# it, so the figure is the host's own memory.
# Usage: bench/read_file_rss.sh [path/to/velmor-headless] [MiB]   (defaults: build/velmor-headless, 1024)
# Target: the peak stays below start-up + 64 MiB.
set -euo pipefail

host="$(realpath "${1:-build/velmor-headless}")"
mib="${2:-1024}"
[[ -x "$host" ]] || { echo "no headless host at $host" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/data" "$tmp/cache" "$tmp/config" "$tmp/runtime" "$tmp/skill"
chmod 700 "$tmp/runtime"
printf -- '---\nname: big\n---\n' >"$tmp/skill/SKILL.md"
head -c "$((mib * 1048576))" /dev/urandom >"$tmp/skill/big.bin"

# Runs the host on one input line; prints "<peak kB> <answer bytes>".
measure() {
  local log="$tmp/time.log" bytes
  bytes="$(printf '%s\n' "$1" |
    env HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" \
      XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" \
      /usr/bin/time -v "$host" 2>"$log" | wc -c)"
  echo "$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log") $bytes"
}

read -r base_kb _ <<<"$(measure '{"id":1,"cmd":"main_window_ready","args":{}}')"
read -r peak_kb answer_bytes <<<"$(measure "{\"id\":1,\"cmd\":\"read_skill_file\",\"args\":{\"rootPath\":\"$tmp/skill\",\"relativePath\":\"big.bin\"}}")"
echo "file:                       ${mib} MiB"
echo "answer line:                $((answer_bytes / 1048576)) MiB"
echo "peak RSS, start-up only:    $((base_kb / 1024)) MiB (${base_kb} kB)"
echo "peak RSS, read_skill_file:  $((peak_kb / 1024)) MiB (${peak_kb} kB)"
echo "above start-up:             $(((peak_kb - base_kb) / 1024)) MiB (target < 64 MiB)"
