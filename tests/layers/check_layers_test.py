#!/usr/bin/env python3
"""scripts/check-layers.py on small made-up trees: it passes a one-way tree and fails, naming
the arrows, on a circle through the links or through the includes; and the game's own tree,
configured afresh, runs one way (so a change that makes a circle fails the tests too)."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE = sys.argv.pop(1)
CMAKE = sys.argv.pop(1)
CHECK = os.path.join(SOURCE, "scripts", "check-layers.py")


def dot(edges):
    """A graph in the form `cmake --graphviz` writes: static libraries and their links."""
    names = sorted({n for e in edges for n in e})
    lines = ['digraph "t" {']
    for i, n in enumerate(names):
        lines.append(f'    "node{i}" [ label = "{n}", shape = octagon ];')
    for a, b in edges:
        lines.append(f'    "node{names.index(a)}" -> "node{names.index(b)}" // {a} -> {b}')
    lines.append("}")
    return "\n".join(lines) + "\n"


class CheckLayersTest(unittest.TestCase):
    def tree(self, includes, links):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        root = scratch.name
        for folder in ("game/low", "game/high"):
            os.makedirs(os.path.join(root, folder))
            lib = "game_" + folder.split("/")[1]
            with open(os.path.join(root, folder, "CMakeLists.txt"), "w") as f:
                f.write(f"add_library({lib} STATIC\n  A.cpp\n)\n")
            with open(os.path.join(root, folder, "A.cpp"), "w") as f:
                f.write("".join(f'#include "{i}"\n' for i in includes.get(folder, [])))
        with open(os.path.join(root, "graph.dot"), "w") as f:
            f.write(dot(links))
        return root

    def run_check(self, root, graph=None):
        return subprocess.run(
            [sys.executable, CHECK, "--graphviz", graph or os.path.join(root, "graph.dot"),
             "--sources", root], capture_output=True, text=True)

    def test_one_way_passes_and_a_circle_fails_naming_its_arrows(self):
        one_way = {"game/high": ["game/low/A.h"]}
        up = {"game/high": ["game/low/A.h"], "game/low": ["game/high/A.h"]}
        cases = [
            ("one way", one_way, [("game_high", "game_low")], 0, []),
            ("a circle of links", one_way,
             [("game_high", "game_low"), ("game_low", "game_high")], 1,
             ["the libraries game_high, game_low", "game_low -> game_high"]),
            ("a circle of includes", up, [("game_high", "game_low")], 1,
             ["(by their includes) game_high, game_low",
              'game/low/A.cpp includes "game/high/A.h"']),
        ]
        for name, includes, links, code, says in cases:
            with self.subTest(name):
                r = self.run_check(self.tree(includes, links))
                self.assertEqual(r.returncode, code, r.stdout + r.stderr)
                for s in says:
                    self.assertIn(s, r.stdout)

    def test_a_graph_without_libraries_is_refused(self):
        root = self.tree({}, [])
        with open(os.path.join(root, "empty.dot"), "w") as f:
            f.write('digraph "t" {\n}\n')
        r = self.run_check(root, os.path.join(root, "empty.dot"))
        self.assertEqual(r.returncode, 2)

    def test_the_game_runs_one_way(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        graph = os.path.join(scratch.name, "libraries.dot")
        subprocess.run([CMAKE, "-S", SOURCE, "-B", scratch.name, "-G", "Ninja",
                        "-DINKSTRIDE_TESTS=OFF", "-DINKSTRIDE_BENCH=OFF", "--graphviz=" + graph],
                       check=True, capture_output=True)
        r = self.run_check(SOURCE, graph)
        self.assertEqual(r.returncode, 0, r.stdout)


if __name__ == "__main__":
    unittest.main()
