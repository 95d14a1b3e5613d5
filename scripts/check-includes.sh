#!/usr/bin/env bash
# Walks the quoted includes of core/, ui/, tests/, bench/ and fuzz/ and fails on an include loop,
# counting a header and its source (name.h, name.cpp) as one node, so that a loop through a
# source file counts too; and on an include that crosses the folders' rules (docs/architecture.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" python3-minimal
exec python3 - "$root" <<'PYTHON'
import os
import re
import sys

root = sys.argv[1]
folders = ["core", "ui", "tests", "bench", "fuzz"]
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

files = []
for folder in folders:
    for base, dirs, names in os.walk(os.path.join(root, folder)):
        dirs[:] = [d for d in dirs if d != "corpus"]
        files += [os.path.relpath(os.path.join(base, n), root) for n in names if n.endswith((".h", ".cpp"))]
known = set(files)


def node(path):
    return os.path.splitext(path)[0]


def resolve(path, name):
    for candidate in (os.path.join(os.path.dirname(path), name), name):
        candidate = os.path.normpath(candidate)
        if candidate in known:
            return candidate
    return None  # generated (moc) or a system's header


# Which folders a folder's files may include from, beside their own.
allowed = {
    "core": {"core"},
    "ui": {"core", "ui"},
    "tests": {"core", "ui", "tests"},
    "bench": {"core", "ui", "bench"},
    "fuzz": {"core", "fuzz"},
}
allowed_files = {"tests": {"fuzz/counter_input.h", "fuzz/count_oracle.h"}}

edges = {}  # node -> {node: (file, included file)}
problems = []
for path in sorted(files):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        text = f.read()
    folder = path.split("/")[0]
    for name in include.findall(text):
        target = resolve(path, name)
        if target is None:
            continue
        to = target.split("/")[0]
        if to not in allowed[folder] and target not in allowed_files.get(folder, set()):
            problems.append(f"{path} includes {target}: {folder}/ may not include {to}/")
        if node(target) != node(path):
            edges.setdefault(node(path), {}).setdefault(node(target), (path, target))

# Strongly connected components (Tarjan); each one of more than one node holds a loop.
index, low, on_stack, stack, components = {}, {}, set(), [], []
counter = [0]


def visit(v):
    index[v] = low[v] = counter[0]
    counter[0] += 1
    stack.append(v)
    on_stack.add(v)
    for w in sorted(edges.get(v, {})):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        component = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            component.append(w)
            if w == v:
                break
        components.append(component)


sys.setrecursionlimit(10000)
for v in sorted(set(edges) | {w for ws in edges.values() for w in ws}):
    if v not in index:
        visit(v)


def cycle_through(start, members):
    # The shortest way from start back to itself inside the component.
    previous = {start: None}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(edges.get(v, {})):
            if w not in members:
                continue
            if w == start:
                path = [v]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if w not in previous:
                previous[w] = v
                queue.append(w)
    return [start]


loops = [sorted(c) for c in components if len(c) > 1]
for members in sorted(loops):
    way = cycle_through(members[0], set(members))
    steps = [f"{edges[a][b][0]} → {edges[a][b][1]}" for a, b in zip(way, way[1:])]
    problems.append("include loop: " + " → ".join(way) + "\n    " + "\n    ".join(steps))

for problem in problems:
    print(problem)
if problems:
    sys.exit(1)
print(f"includes: {len(files)} files, {len(edges)} nodes with includes, no loop, every folder within its rules")
PYTHON
