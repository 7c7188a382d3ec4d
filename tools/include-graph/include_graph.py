#!/usr/bin/env python3
"""Prints the folder -> folder include edges of a source tree and the cycles among them.

    python3 tools/include-graph/include_graph.py [ROOT ...]   (default: game)

A folder is the directory a file lives in, relative to the repository (game/combat/weapons is a
folder of its own). Each edge line gives the number of #include lines behind it. Exits with 1 when
the folders under ROOT include each other in a cycle, so a build step can keep the layers.
"""
import os
import re
import sys
from collections import defaultdict

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_edges(roots):
    edges = defaultdict(int)
    for root in roots:
        for path, _, files in os.walk(os.path.join(REPO, root)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                source = os.path.relpath(path, REPO)
                with open(os.path.join(path, name), encoding="utf-8") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = os.path.dirname(m.group(1))
                        if not target:  # "x.h": the file's own folder
                            continue
                        if target != source and any(target == r or target.startswith(r + "/") for r in roots):
                            edges[(source, target)] += 1
    return edges


def cycles(edges):
    """Strongly connected components with more than one folder (Tarjan)."""
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
        graph.setdefault(b, set())
    index, low, stack, on, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def main():
    roots = [r.rstrip("/") for r in sys.argv[1:]] or ["game"]
    edges = folder_edges(roots)
    for (a, b), n in sorted(edges.items()):
        back = " (two-way)" if (b, a) in edges else ""
        print(f"{a} -> {b}  {n}{back}")
    found = cycles(edges)
    for comp in found:
        print("cycle: " + " ".join(comp))
    if not found:
        print("no cycle")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
