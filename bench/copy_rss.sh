#!/usr/bin/env bash
# Peak resident memory of the three commands that copy a whole skill, on a skill holding one
# large file, through the headless host: taking it in from a project (ingest_skill_into_library),
# deploying it to another project as a copy (add_library_skill_deployment) and switching an
# agent's link to a copy (switch_deployment_mode). Each command runs in a host of its own under
# /usr/bin/time -v, against a host answering one small command (its start-up); the home and the
# database carry over from one run to the next.
# Usage: bench/copy_rss.sh [path/to/velmor-headless] [MiB]   (defaults: build/velmor-headless, 1024)
# Target: each peak stays below start-up + 64 MiB.
set -euo pipefail

host="$(realpath "${1:-build/velmor-headless}")"
mib="${2:-1024}"
[[ -x "$host" ]] || { echo "no headless host at $host" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
home="$tmp/home"
mkdir -p "$home/.claude/skills" "$tmp/data" "$tmp/cache" "$tmp/config" "$tmp/runtime" \
  "$tmp/empty-path" "$tmp/proj-a/.agents/skills/big" "$tmp/proj-b"
chmod 700 "$tmp/runtime"
place="$tmp/proj-a/.agents/skills/big"
printf -- '---\nname: big\n---\n' >"$place/SKILL.md"
head -c "$((mib * 1048576))" /dev/urandom >"$place/big.bin"
instance="claude-code:$home/.claude"

# Runs the host on the given input lines; prints "<peak kB>" and leaves the answers in $tmp/out.
measure() {
  printf '%s\n' "$@" |
    env -i HOME="$home" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" \
      XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" PATH="$tmp/empty-path" \
      /usr/bin/time -v "$host" >"$tmp/out" 2>"$tmp/time.log"
  awk -F': ' '/Maximum resident set size/ {print $2}' "$tmp/time.log"
}

# The "ok" value of answer $1 in $tmp/out at key path $2 (dot-separated), failing on an error.
answer() {
  python3 - "$tmp/out" "$1" "$2" <<'EOF'
import json, sys
answers = [json.loads(line) for line in open(sys.argv[1]) if line.startswith('{"id"')]
found = next(a for a in answers if a["id"] == int(sys.argv[2]))
if "err" in found:
    sys.exit(f"command {sys.argv[2]} failed: {found['err']}")
value = found["ok"]
for key in filter(None, sys.argv[3].split(".")):
    value = value[int(key)] if isinstance(value, list) else value[key]
print(value if value is not None else "")
EOF
}

base_kb="$(measure '{"id":1,"cmd":"main_window_ready","args":{}}')"

# The ingest takes in only places of the last scan.
measure "{\"id\":1,\"cmd\":\"save_skill_scan_state\",\"args\":{\"firstSeen\":{},\"lastScanPaths\":[\"$place\"]}}" >/dev/null
ingest_kb="$(measure "{\"id\":1,\"cmd\":\"ingest_skill_into_library\",\"args\":{\"paths\":[\"$place\"],\"projectRoots\":{\"$place\":\"$tmp/proj-a\"},\"workspaceId\":\"ws1\"}}")"
skill_id="$(answer 1 librarySkillId)"

deploy_kb="$(measure "{\"id\":1,\"cmd\":\"add_library_skill_deployment\",\"args\":{\"librarySkillId\":\"$skill_id\",\"targetInstanceIds\":[],\"targetProjectRoots\":[\"$tmp/proj-b\"]}}")"
[[ "$(answer 1 0.success)" == "True" ]] || { echo "deploy failed: $(cat "$tmp/out")" >&2; exit 1; }

measure "{\"id\":1,\"cmd\":\"add_library_skill_deployment\",\"args\":{\"librarySkillId\":\"$skill_id\",\"targetInstanceIds\":[\"$instance\"],\"targetProjectRoots\":[]}}" >/dev/null
link_id="$(answer 1 0.deploymentId)"
switch_kb="$(measure "{\"id\":1,\"cmd\":\"switch_deployment_mode\",\"args\":{\"librarySkillId\":\"$skill_id\",\"deploymentId\":\"$link_id\",\"mode\":\"copy\"}}")"
answer 1 "" >/dev/null

for copy in "$tmp/proj-b/.agents/skills/big/big.bin" "$home/.claude/skills/big/big.bin"; do
  cmp -s "$place/big.bin" "$copy" || { echo "copy differs: $copy" >&2; exit 1; }
done

report() {
  echo "$1 $(($2 / 1024)) MiB peak, $((($2 - base_kb) / 1024)) MiB above start-up (target < 64 MiB)"
}
echo "file:                      ${mib} MiB"
echo "start-up only:             $((base_kb / 1024)) MiB peak"
report "ingest from a project:    " "$ingest_kb"
report "deploy to a project:      " "$deploy_kb"
report "switch link to copy:      " "$switch_kb"
