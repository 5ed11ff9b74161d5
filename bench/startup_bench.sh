#!/usr/bin/env bash
# Start-up of velmor-headless to its first answer (one `list_library_skills` without refresh,
# then end of input), whole process, measured by hyperfine:
#   empty home:  a fresh home each run, so the database is created and migrated every time;
#   200 skills:  a home whose library holds 200 skills, each linked into one agent's folder.
# Targets: empty home <= 25 ms, 200 skills <= 40 ms.
# Usage: bench/startup_bench.sh [path/to/velmor-headless]   (default: build/velmor-headless)
set -euo pipefail
host="$(realpath "${1:-build/velmor-headless}")"
[[ -x "$host" ]] || { echo "no velmor-headless at $host" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }
skills="${SKILLS:-200}"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
request="$tmp/list.jsonl"
echo '{"id":1,"cmd":"list_library_skills","args":{"refreshStatus":false}}' >"$request"

# Runs the host in home $1 with the lines of file $2 as its input.
run_host() {
  HOME="$1" XDG_DATA_HOME="$1/.local/share" XDG_CACHE_HOME="$1/.cache" \
    XDG_CONFIG_HOME="$1/.config" "$host" <"$2"
}
# The same as one shell command line, for hyperfine.
host_line() {
  echo "env HOME='$1' XDG_DATA_HOME='$1/.local/share' XDG_CACHE_HOME='$1/.cache'" \
    "XDG_CONFIG_HOME='$1/.config' '$host' <'$2' >/dev/null"
}

# The 200-skill home: skill folders in the one agent's skills folder, each taken into the
# library (which leaves a link to the library folder in its place).
home="$tmp/home"
mkdir -p "$home/.claude/skills"
lines="$tmp/setup.jsonl"
: >"$lines"
for i in $(seq -w 1 "$skills"); do
  folder="$home/.claude/skills/skill-$i"
  mkdir -p "$folder/references"
  printf -- '---\nname: skill-%s\ndescription: start-up fixture %s\n---\n# skill %s\n' \
    "$i" "$i" "$i" >"$folder/SKILL.md"
  printf 'notes %s\n' "$i" >"$folder/references/notes.md"
  printf '{"id":%d,"cmd":"ingest_skill_into_library","args":{"paths":["%s"],"workspaceId":"local"}}\n' \
    "$((10#$i))" "$folder" >>"$lines"
done
run_host "$home" "$lines" >"$tmp/setup.out"
if grep -q '"err"' "$tmp/setup.out"; then
  echo "setting up the home failed:" >&2
  grep '"err"' "$tmp/setup.out" | head -3 >&2
  exit 1
fi
echo "home with $(find "$home/.claude/skills" -type l | wc -l) linked library skills ready"

hyperfine --style basic --warmup 3 --runs "${RUNS:-30}" --export-csv "$tmp/startup.csv" \
  --prepare "rm -rf '$tmp/fresh' && mkdir -p '$tmp/fresh'" \
  -n "empty home" "$(host_line "$tmp/fresh" "$request")" \
  -n "$skills skills" "$(host_line "$home" "$request")" >&2
echo
awk -F, -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'NR > 1 {
  goal = $1 == "empty home" ? 25 : 40
  printf "%-12s median %6.1f ms  mean %6.1f ms  (goal <= %d ms)\n", $1, $7 * 1000, $2 * 1000, goal
} END { printf "load average during the run: %s\n", load }' "$tmp/startup.csv"
