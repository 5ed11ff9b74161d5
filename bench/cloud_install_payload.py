#!/usr/bin/env python3
"""Writes the argument lines of a cloud install of FILES random files (MIB MiB in all) for the
headless host: OUT/install.jsonl (the full call), OUT/parse_only.jsonl (the same call without its
last argument, confirmOverwrite, so the host reads every argument and then refuses the call) and
OUT/content.bin (every file's bytes one after another, for openssl).
Usage: cloud_install_payload.py OUT FILES MIB"""
import hashlib
import json
import os
import struct
import sys

out, count, mib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
total = mib * 1048576
skill_md = b"---\nname: Big Skill\nversion: 1.0.0\n---\n# big\n"
rest = total - len(skill_md)
sizes = [len(skill_md)] + [rest // (count - 1) + (1 if i < rest % (count - 1) else 0)
                           for i in range(count - 1)]
paths = ["SKILL.md"] + [f"data/part-{i:04d}.bin" for i in range(count - 1)]

digits = [str(b) for b in range(256)]
entries = []
contents = []
with open(os.path.join(out, "content.bin"), "wb") as raw:
    for path, size in zip(paths, sizes):
        data = skill_md if path == "SKILL.md" else os.urandom(size)
        raw.write(data)
        contents.append(data)
        entries.append({"path": path, "blobHash": hashlib.sha256(data).hexdigest(),
                        "size": size, "mime": None, "executable": False})

content_hash = hashlib.sha256()
for e in entries:
    content_hash.update(e["path"].encode() + b"\0" + e["blobHash"].encode() + b"\0" +
                        struct.pack("<Q", e["size"]))
manifest = {"rootPath": "/cloud/big", "contentHash": content_hash.hexdigest(),
            "totalSize": total, "files": entries}

head = ('{"id":1,"cmd":"install_cloud_skill_to_library","args":{"ownerUserId":"bench",'
        '"directoryName":"big-skill","manifest":' + json.dumps(manifest, separators=(",", ":")) +
        ',"files":[')
tail = ('],"cloudSkillId":"cs-big","cloudVersionId":"v1","workspaceId":"ws-bench",'
        '"workspaceType":"personal","targetInstanceIds":[],"targetProjectRoots":[],'
        '"listing":null')
with open(os.path.join(out, "install.jsonl"), "w") as full, \
        open(os.path.join(out, "parse_only.jsonl"), "w") as parse:
    for f in (full, parse):
        f.write(head)
    for i, (path, data) in enumerate(zip(paths, contents)):
        piece = (("," if i else "") + '{"path":' + json.dumps(path) + ',"content":[' +
                 ",".join(map(digits.__getitem__, data)) + "]}")
        full.write(piece)
        parse.write(piece)
    full.write(tail + ',"confirmOverwrite":false}}\n')
    parse.write(tail + "}}\n")
