#!/usr/bin/env python3
"""scripts/include-graph.py on small trees: what passes and each fault it reports."""

import contextlib
import io
import os
import runpy
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.environ.get("KIV_INCLUDE_GRAPH", os.path.join(HERE, "..", "..", "scripts", "include-graph.py"))
# The script's functions, loaded from its path (its name has a dash).
include_graph = types.SimpleNamespace(**runpy.run_path(SCRIPT, run_name="include_graph"))

# (case, {file: included files}, faults expected in the report; none: passes)
CASES = [
    ("downwards", {"src/common/A.h": [], "src/toolkit/B.h": ["common/A.h"],
                   "src/platform/x11/C.cpp": ["C.h", "toolkit/B.h"], "src/platform/x11/C.h": []}, []),
    ("upward", {"src/common/A.h": ["toolkit/B.h"], "src/toolkit/B.h": []},
     ["upward arrow common -> toolkit (e.g. src/common/A.h -> src/toolkit/B.h)"]),
    ("sideways", {"src/dsp/A.h": ["rendering/B.h"], "src/rendering/B.h": []}, ["upward arrow dsp -> rendering"]),
    ("the core beside rendering", {"src/equalizer/core/A.h": ["dsp/C.h", "rendering/B.h"],
                                   "src/rendering/B.h": [], "src/dsp/C.h": []},
     ["upward arrow equalizer/core -> rendering"]),
    ("circle", {"src/common/A.h": ["rendering/B.h"], "src/rendering/B.h": ["common/A.h"]},
     ["upward arrow common -> rendering", "circle common -> rendering -> common"]),
    ("no layer", {"src/gadgets/A.h": ["common/B.h"], "src/common/B.h": []},
     ["gadgets: no layer declared for this folder"]),
    ("window-system header", {"src/toolkit/A.cpp": ["<X11/Xlib.h>", "<vector>"],
                              "src/platform/x11/B.cpp": ["<X11/Xlib.h>", "<cairo.h>"],
                              "tools/kiv-host/C.cpp": ["<windows.h>"]},
     ["toolkit: <X11/Xlib.h> belongs in platform/x11 (in src/toolkit/A.cpp)"]),
    ("outside the tree", {"src/common/A.h": ["missing/Z.h"], "tests/T.cpp": ["toolkit/B.h"],
                          "src/toolkit/B.h": []}, []),
]


class IncludeGraph(unittest.TestCase):
    def test_cases(self):
        for case, files, expected in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as root:
                for path, includes in files.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w") as f:
                        f.write("".join(f"#include {i}\n" if i.startswith("<") else f'#include "{i}"\n'
                                        for i in includes))
                report = io.StringIO()
                with contextlib.redirect_stderr(report), contextlib.redirect_stdout(io.StringIO()):
                    code = include_graph.main(["--root", root, "--dot", os.path.join(root, "g.dot")])
                self.assertEqual(code, 1 if expected else 0, report.getvalue())
                faults = report.getvalue().splitlines()
                self.assertEqual(len(faults), len(expected), faults)
                for fault in expected:
                    self.assertIn(fault, report.getvalue())
                self.assertTrue(os.path.isfile(os.path.join(root, "g.dot")))


if __name__ == "__main__":
    unittest.main()
