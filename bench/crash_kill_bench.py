#!/usr/bin/env python3
"""Kills velmor-headless with SIGKILL after a random delay during a long command, starts it again
and checks what the next start and a refreshed listing show. Four commands, RUNS kills each:
  update  update_managed_cloud_skill of a 2,000-file cloud skill linked to an agent and copied
          into a project
  pull    pull_project_deployment of an edited 2,000-file project copy
  switch  switch_deployment_mode link -> copy of a 2,000-file skill
  migrate migrate_library_entities_to_spaces of 150 flat skills, each linked to an agent
Every world also holds 200 ordinary library skills. Per kill it reports skills dropped (a skill
that existed before the command and is not listed after the restart), deployments dropped, links
that do not resolve, copies missing and hidden `.velmor-*` entries left once the host has ended,
and compares the first start after the kill (with its recovery) against a second, ordinary start
of the same world.
The delay is uniform between 0 and the command's duration in an unkilled run.
Usage: crash_kill_bench.py HEADLESS [RUNS] [SCENARIO...]"""
import hashlib
import json
import os
import random
import shutil
import signal
import sqlite3
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HOST = os.path.realpath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
ONLY = sys.argv[3:]
OTHER_SKILLS = 200
BIG_FILES = 2000
MIGRATED = 150


class Host:
    """One velmor-headless process of a world."""

    def __init__(self, world):
        self.world = world
        self.proc = subprocess.Popen([HOST], env=world.env(), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.next = 1

    def send(self, cmd, args):
        line = json.dumps({"id": self.next, "cmd": cmd, "args": args}) + "\n"
        self.next += 1
        self.proc.stdin.write(line.encode())
        self.proc.stdin.flush()

    def answer(self):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the host ended without an answer")
            message = json.loads(line)
            if "event" not in message:
                return message

    def call(self, cmd, args):
        self.send(cmd, args)
        message = self.answer()
        if "ok" not in message:
            raise RuntimeError(f"{cmd}: {json.dumps(message)[:400]}")
        return message["ok"]

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait()


class World:
    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.library = os.path.join(self.home, ".agents", "skills")
        self.agent = os.path.join(self.home, ".claude")
        self.project = os.path.join(root, "work", "app")
        for d in ("home/.claude/skills", "data", "cache", "config", "runtime", "none",
                  "work/app/.agents/skills"):
            os.makedirs(os.path.join(root, d), exist_ok=True)
        os.chmod(os.path.join(root, "runtime"), 0o700)

    def env(self):
        return {"HOME": self.home, "XDG_DATA_HOME": os.path.join(self.root, "data"),
                "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
                "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
                "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
                "PATH": os.path.join(self.root, "none")}

    def instance(self):
        return "claude-code:" + self.agent

    def db_path(self):
        for folder, _, names in os.walk(os.path.join(self.root, "data")):
            if "velmor.db" in names:
                return os.path.join(folder, "velmor.db")
        raise RuntimeError("no database")


def content_hash(files):
    digest = hashlib.sha256()
    for path, data in sorted(files.items()):
        digest.update(path.encode() + b"\0" + hashlib.sha256(data).hexdigest().encode() + b"\0" +
                      struct.pack("<Q", len(data)))
    return digest.hexdigest()


def skill_files(name, version, count):
    files = {"SKILL.md": f"---\nname: {name}\nversion: {version}\n---\n# {name}\n".encode()}
    for i in range(count - 1):
        files[f"data/part-{i:04d}.md"] = f"{name} {version} part {i}\n".encode()
    return files


def write_folder(folder, files):
    for path, data in files.items():
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)


def cloud_args(files):
    entries = [{"path": p, "blobHash": hashlib.sha256(d).hexdigest(), "size": len(d), "mime": None,
                "executable": False} for p, d in sorted(files.items())]
    manifest = {"rootPath": "/cloud/big", "contentHash": content_hash(files),
                "totalSize": sum(len(d) for d in files.values()), "files": entries}
    return manifest, [{"path": p, "content": list(d)} for p, d in sorted(files.items())]


def add_library_skills(world, skills, attributed=False):
    """Library folders and rows written directly, as a library built over time would hold them."""
    db = sqlite3.connect(world.db_path())
    now = time.strftime("%Y-%m-%dT%H:%M:%S+00:00", time.gmtime())
    for skill_id, name, files in skills:
        write_folder(os.path.join(world.library, name), files)
        db.execute("INSERT INTO library_skills (id, slug, rel_path, title, content_hash, "
                   "manifest_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, '{}', ?, ?)",
                   (skill_id, name, name, name, content_hash(files), now, now))
        if attributed:
            db.execute("INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, "
                       "cloud_skill_id, workspace_id, workspace_type, base_version, base_hash, "
                       "latest_cloud_version, latest_cloud_hash) VALUES (?, 'u1', ?, 'ws', "
                       "'personal', '1', 'h', '1', 'h')", (skill_id, "c-" + skill_id))
    db.commit()
    db.close()


def deploy(host, world, skill_id, agent=True, project=False):
    outcomes = host.call("add_library_skill_deployment", {
        "librarySkillId": skill_id, "targetInstanceIds": [world.instance()] if agent else [],
        "targetProjectRoots": [world.project] if project else []})
    for o in outcomes:
        if not o.get("success"):
            raise RuntimeError(json.dumps(o)[:400])
    return outcomes[0]["deploymentId"]


def base_world(root):
    world = World(root)
    Host(world).stop()  # creates and migrates the database
    add_library_skills(world, [(f"o{i:03d}", f"other-{i:03d}", skill_files(f"other-{i:03d}", "1", 3))
                               for i in range(OTHER_SKILLS)])
    return world


def setup_update(world, host):
    manifest, files = cloud_args(skill_files("big", "1.0.0", BIG_FILES))
    installed = host.call("install_cloud_skill_to_library", {
        "ownerUserId": "u1", "directoryName": "big", "manifest": manifest, "files": files,
        "cloudSkillId": "cs-big", "cloudVersionId": "v1", "workspaceId": "ws",
        "workspaceType": "team", "targetInstanceIds": [world.instance()],
        "targetProjectRoots": [world.project], "confirmOverwrite": False, "listing": None})
    manifest, files = cloud_args(skill_files("big", "2.0.0", BIG_FILES))
    return "update_managed_cloud_skill", {
        "ownerUserId": "u1", "librarySkillId": installed["librarySkillId"], "manifest": manifest,
        "files": files, "cloudVersionId": "v2"}


def setup_pull(world, host):
    add_library_skills(world, [("big", "big", skill_files("big", "1", BIG_FILES))])
    deploy(host, world, "big", agent=False, project=True)
    with open(os.path.join(world.project, ".agents", "skills", "big", "SKILL.md"), "ab") as f:
        f.write(b"\nedited in the project\n")
    return "pull_project_deployment", {"librarySkillId": "big", "projectRoot": world.project}


def setup_switch(world, host):
    add_library_skills(world, [("big", "big", skill_files("big", "1", BIG_FILES))])
    deployment = deploy(host, world, "big")
    return "switch_deployment_mode", {"librarySkillId": "big", "deploymentId": deployment,
                                      "mode": "copy"}


def setup_migrate(world, host):
    skills = [(f"m{i:03d}", f"flat-{i:03d}", skill_files(f"flat-{i:03d}", "1", 3))
              for i in range(MIGRATED)]
    add_library_skills(world, skills, attributed=True)
    for skill_id, _, _ in skills:
        deploy(host, world, skill_id)
    return "migrate_library_entities_to_spaces", {"ownerUserId": "u1"}


SCENARIOS = {"update": setup_update, "pull": setup_pull, "switch": setup_switch,
             "migrate": setup_migrate}


PRIVATE = (".velmor-staging", ".velmor-backups", ".velmor-snapshots", ".velmor-index",
           ".velmor-intents")


def hidden_entries(world):
    """Hidden entries left behind: staged names anywhere, anything in the private folders but
    the download snapshots an update keeps with their rows."""
    db = sqlite3.connect(world.db_path())
    kept = {p for (p,) in db.execute("SELECT snapshot_path FROM local_download_snapshots")}
    db.close()
    found = []
    for base in (os.path.dirname(world.library), os.path.join(world.home, ".claude", "skills"),
                 os.path.join(world.project, ".agents", "skills")):
        for folder, dirs, names in os.walk(base):
            inside_private = os.path.basename(folder) in PRIVATE
            for name in dirs + names:
                path = os.path.join(folder, name)
                if inside_private and path not in kept:
                    found.append(path)
                elif not inside_private and name.startswith(".velmor-") and name not in PRIVATE:
                    found.append(path)
            dirs[:] = [] if inside_private else [
                d for d in dirs if d != ".velmor-index" and (d in PRIVATE or not d.startswith("."))
                or d == ".spaces"]
    return found


def hidden_kind(world, path):
    """A hidden entry without its ids: where it lies and the prefix of its name."""
    name = os.path.basename(path)
    prefix = name.split("-0")[0].split("-1")[0].rstrip("-")
    for cut in ("-replace", "-copy-backup", "-copy", "-switch", "-link-replaced", "-uninstall",
                "-lib-snapshot", "-project-snapshot", "-divergence-snapshot", "-relink"):
        if name.startswith(".velmor" + cut):
            prefix = ".velmor" + cut + "-*"
            break
    folder = os.path.relpath(os.path.dirname(path), world.root)
    return f"{folder}/{prefix}"


def check(world, host, before):
    """What the refreshed listing shows against the skills and deployments before the command."""
    listed = host.call("list_library_skills", {"refreshStatus": True})
    items = listed if isinstance(listed, list) else listed.get("skills", listed.get("items", []))
    ids = {s.get("id") or s.get("librarySkillId") for s in items}
    dropped = sorted(set(before) - ids)
    db = sqlite3.connect(world.db_path())
    rows = db.execute("SELECT id, library_skill_id, target_path, mode FROM skill_deployments")
    deployments = {r[0]: r for r in rows}
    db.close()
    lost_rows = sum(1 for d in before.values() for dep in d if dep not in deployments)
    broken = missing = 0
    for _, _, target, mode in deployments.values():
        if mode == "symlink" and os.path.islink(target) and not os.path.isdir(target):
            broken += 1
        elif not os.path.exists(target):
            missing += 1
    return {"dropped": len(dropped), "rows": lost_rows, "broken": broken, "missing": missing,
            "dropped_ids": dropped[:5]}


def check_hidden(world, outcome):
    """Hidden entries left once the host has ended (it finishes the removals start-up left to
    after itself before it ends)."""
    hidden = hidden_entries(world)
    outcome.update(hidden=len(hidden), hidden_kinds=sorted({hidden_kind(world, p) for p in hidden}))


def deployments_by_skill(world):
    db = sqlite3.connect(world.db_path())
    by_skill = {s: [] for (s,) in db.execute("SELECT id FROM library_skills")}
    for dep, skill in db.execute("SELECT id, library_skill_id FROM skill_deployments"):
        by_skill[skill].append(dep)
    db.close()
    return by_skill


def start_ms(world):
    """Spawn to the first answer; returns the running host too."""
    t0 = time.perf_counter()
    host = Host(world)
    host.call("get_skill_scan_state", {})
    return (time.perf_counter() - t0) * 1000, host


def run_scenario(name, scratch):
    template = os.path.join(scratch, name + "-template")
    world = base_world(template)
    host = Host(world)
    command, args = SCENARIOS[name](world, host)
    host.stop()
    before = deployments_by_skill(world)

    saved = os.path.join(scratch, name + "-saved")
    shutil.copytree(template, saved, symlinks=True)

    def restore():
        shutil.rmtree(template)
        shutil.copytree(saved, template, symlinks=True)

    host = Host(world)
    host.call("get_skill_scan_state", {})
    t0 = time.perf_counter()
    host.call(command, args)
    full_ms = (time.perf_counter() - t0) * 1000
    host.stop()

    results = []
    for _ in range(RUNS):
        restore()
        host = Host(world)
        host.call("get_skill_scan_state", {})
        delay = random.uniform(0, full_ms) / 1000
        host.send(command, args)
        time.sleep(delay)
        host.kill()
        recovery_ms, host = start_ms(world)
        outcome = check(world, host, before)
        host.stop()
        check_hidden(world, outcome)
        normal_ms, host = start_ms(world)
        host.stop()
        outcome.update(delay_ms=delay * 1000, recovery_ms=recovery_ms, normal_ms=normal_ms)
        results.append(outcome)
    shutil.rmtree(saved)
    shutil.rmtree(template)
    return full_ms, results


def main():
    if not os.access(HOST, os.X_OK):
        sys.exit(f"no headless host at {HOST}")
    names = ONLY or list(SCENARIOS)
    scratch = tempfile.mkdtemp(prefix="velmor-kill-")
    try:
        print(f"{RUNS} kills per command; {OTHER_SKILLS} other skills in every library")
        print(f"{'command':8} {'full ms':>8} {'dropped':>8} {'rows':>5} {'broken':>6} "
              f"{'missing':>7} {'hidden':>6} {'start ms':>9} {'+recovery':>9} {'ratio':>6}")
        for name in names:
            full_ms, results = run_scenario(name, scratch)
            normal = statistics.median(r["normal_ms"] for r in results)
            recovery = statistics.median(r["recovery_ms"] for r in results)
            worst = max(r["recovery_ms"] for r in results)
            total = lambda key: sum(r[key] for r in results)
            print(f"{name:8} {full_ms:8.0f} {total('dropped'):8d} {total('rows'):5d} "
                  f"{total('broken'):6d} {total('missing'):7d} {total('hidden'):6d} "
                  f"{normal:9.1f} {recovery:9.1f} {recovery / normal:6.2f}  (worst {worst:.0f} ms)")
            for r in results:
                if r["dropped"]:
                    print(f"    dropped after {r['delay_ms']:.0f} ms: {r['dropped_ids']}")
            kinds = sorted({k for r in results for k in r["hidden_kinds"]})
            if kinds:
                print("    hidden entries left: " + ", ".join(kinds))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


main()
