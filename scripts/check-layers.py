#!/usr/bin/env python3
"""Fails when the game's or the engine's libraries call each other round in a circle.

Two graphs are checked, and each must run one way only:
  - the libraries as CMake links them (the graph `cmake --graphviz` writes), and
  - the libraries of engine/ and game/ as their sources include each other: a file of game_race
    that includes "game/walker/DWalker.h" is an arrow from game_race to game_walker (a folder
    belongs to the library its CMake file builds its sources into).
A circle is printed with one line per arrow, and for the includes with a file that makes it.

  check-layers.py --graphviz FILE.dot [--sources DIR]
"""
import argparse
import os
import re
import sys

EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')
NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"\s*,\s*shape\s*=\s*(\w+)')
INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:engine|game)/([A-Za-z0-9_]+)/[^"]+)"')
LIBRARY_SHAPES = {"octagon", "doubleoctagon", "tripleoctagon", "pentagon", "hexagon"}


def circles(graph):
    """The strongly connected parts of more than one node (or a node on an arrow to itself)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        # Iterative Tarjan, so a deep graph does not run out of recursion.
        work = [(v, iter(sorted(graph.get(v, ()))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(graph.get(w, ())))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    part.append(w)
                    if w == node:
                        break
                if len(part) > 1 or node in graph.get(node, ()):
                    found.append(sorted(part))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def one_circle(graph, part):
    """One closed path through the part, to show the reader."""
    members = set(part)
    start = part[0]
    # Breadth-first from the start back to itself inside the part.
    previous = {start: None}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(graph.get(v, ())):
            if w not in members:
                continue
            if w == start:
                path = [v]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                path.reverse()
                return path + [start]
            if w not in previous:
                previous[w] = v
                queue.append(w)
    return part


def library_graph(dot):
    names, shapes, graph = {}, {}, {}
    with open(dot, encoding="utf-8") as f:
        for line in f:
            m = NODE.match(line)
            if m:
                names[m.group(1)] = m.group(2)
                shapes[m.group(1)] = m.group(3)
                continue
            m = EDGE.match(line)
            if m:
                graph.setdefault(m.group(1), set()).add(m.group(2))
    libs = {n for n, s in shapes.items() if s in LIBRARY_SHAPES}
    named = {}
    for a, targets in graph.items():
        if a not in libs:
            continue
        named.setdefault(names[a], set()).update(names[b] for b in targets if b in libs)
    return named


ADD_LIBRARY = re.compile(r"add_library\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.S)


def folder_libraries(root):
    """Which library each folder's sources are built into, from the CMake files."""
    owner = {}
    for top in ("engine", "game"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" not in files:
                continue
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                text = re.sub(r"#[^\n]*", "", f.read())
            for m in ADD_LIBRARY.finditer(text):
                for token in m.group(2).split():
                    if not token.endswith((".cpp", ".cc")):
                        continue
                    token = token.replace("${CMAKE_SOURCE_DIR}", root)
                    path = token if os.path.isabs(token) else os.path.join(folder, token)
                    rel = os.path.relpath(os.path.dirname(path), root).replace(os.sep, "/")
                    owner.setdefault(rel, m.group(1))
    return owner


def folder_graph(root):
    """The libraries as their sources include each other (a folder without sources of a
    library stands for itself)."""
    owner = folder_libraries(root)
    graph, why = {}, {}
    for top in ("engine", "game"):
        base = os.path.join(root, top)
        for folder, _, files in os.walk(base):
            rel = os.path.relpath(folder, root).split(os.sep)
            if len(rel) < 2:
                continue
            here = owner.get(rel[0] + "/" + rel[1], rel[0] + "/" + rel[1])
            for name in sorted(files):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        there = m.group(1).split("/")[0] + "/" + m.group(2)
                        there = owner.get(there, there)
                        if there == here:
                            continue
                        graph.setdefault(here, set()).add(there)
                        why.setdefault((here, there), os.path.relpath(path, root) +
                                       ' includes "' + m.group(1) + '"')
    return graph, why


def report(kind, graph, why=None):
    bad = circles(graph)
    for part in bad:
        path = one_circle(graph, part)
        print(f"check-layers: the {kind} {', '.join(part)} call each other in a circle:")
        for a, b in zip(path, path[1:]):
            reason = f"  ({why[(a, b)]})" if why and (a, b) in why else ""
            print(f"    {a} -> {b}{reason}")
    return len(bad)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--graphviz", required=True, help="the file `cmake --graphviz` wrote")
    ap.add_argument("--sources", default=os.path.join(os.path.dirname(__file__), ".."),
                    help="the source tree (engine/ and game/ under it)")
    args = ap.parse_args()
    libraries = library_graph(args.graphviz)
    if not libraries:
        print(f"check-layers: {args.graphviz} names no libraries")
        return 2
    folders, why = folder_graph(args.sources)
    bad = report("libraries", libraries) + report("libraries (by their includes)", folders, why)
    if bad:
        return 1
    print(f"check-layers: {len(libraries)} libraries, linked and included one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
