#!/usr/bin/env python3
"""Derives the subsystem graph of the tree from its #include lines.

A subsystem is a folder under src/ (a sub-folder such as platform/x11 is one
of its own) or a tool under tools/. An arrow A -> B means a file of A
includes a file of B. The graph must run one way: every arrow points to a
lower layer of LAYERS below, and no arrows form a circle. Window-system,
FreeType and cairo headers stay in their backends (SYSTEM_HEADERS). Exits 1
and names the faults when any of these fails, or when a folder has no layer yet.

  scripts/include-graph.py                  # check the tree
  scripts/include-graph.py --dot g.dot      # and write the Graphviz graph
  scripts/include-graph.py --dot g.dot --svg docs/include-graph.svg

The picture needs `dot` (Debian's graphviz); without it only the .dot is written.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

# Lowest first; a subsystem may include only subsystems of lower layers.
# equalizer/core shares its layer with rendering, so it provably stands on
# common and dsp alone; lv2 sits just above it, so it reaches no framework.
LAYERS = [
    ["common"],
    ["dsp"],
    ["rendering", "equalizer/core"],
    ["png", "toolkit", "lv2"],
    ["platform/headless"],
    ["platform"],
    ["platform/x11", "platform/win32"],
    ["controls", "framework", "equalizer/artwork"],
    ["equalizer"],
    ["equalizer/plugin", "clap", "lv2ui"],
    ["tools/kiv-artwork", "tools/kiv-host", "tools/kiv-image"],
]

# System headers only some subsystems may include (tools/* may include any).
SYSTEM_HEADERS = [
    (re.compile(r"X11/"), {"platform/x11"}),
    (re.compile(r"(cairo|ft2build|freetype)"), {"platform/x11"}),
    (re.compile(r"windowsx?\.h$", re.IGNORECASE), {"platform/win32"}),
]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>")


def subsystem_of(relpath):
    """The subsystem of a path relative to the root, or None outside src/ and tools/."""
    parts = relpath.split("/")
    if parts[0] == "src" and len(parts) >= 3:
        return "/".join(parts[1:3]) if len(parts) >= 4 else parts[1]
    if parts[0] == "tools" and len(parts) >= 3:
        return "tools/" + parts[1]
    return None


def source_files(root):
    for top in ("src", "tools"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, target):
    """The included file relative to the root: beside the includer, else under src/ or tools/."""
    for base in (os.path.dirname(including), "src", "tools"):
        candidate = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def build_graph(root):
    """{(from, to): [example 'file -> included', ...]} for arrows between subsystems, every
    subsystem, and {(subsystem, system header): first includer}."""
    edges, nodes, system = {}, set(), {}
    for path in source_files(root):
        source = subsystem_of(path)
        if source is None:
            continue
        nodes.add(source)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = SYSTEM_INCLUDE.match(line)
                if m:
                    system.setdefault((source, m.group(1)), path)
                m = INCLUDE.match(line)
                if not m:
                    continue
                included = resolve(root, path, m.group(1))
                target = subsystem_of(included) if included else None
                if target is None or target == source:
                    continue
                edges.setdefault((source, target), []).append(f"{path} -> {included}")
    return edges, nodes, system


def find_cycle(nodes, edges):
    """One circle of subsystems as a list (first == last), or None."""
    successors = {n: sorted(t for (s, t) in edges if s == n) for n in nodes}
    state, stack = {}, []

    def visit(n):
        state[n] = "open"
        stack.append(n)
        for m in successors.get(n, []):
            if state.get(m) == "open":
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = "done"
        return None

    for n in sorted(nodes):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def check(nodes, edges, layers, system=None):
    """The faults as lines of text; empty when the graph runs one way."""
    level = {name: i for i, names in enumerate(layers) for name in names}
    faults = [f"{n}: no layer declared for this folder" for n in sorted(nodes) if n not in level]
    for (source, target), examples in sorted(edges.items()):
        if source in level and target in level and level[target] >= level[source]:
            faults.append(f"upward arrow {source} -> {target} (e.g. {examples[0]})")
    cycle = find_cycle(nodes, edges)
    if cycle:
        faults.append("circle " + " -> ".join(cycle))
    for (source, header), path in sorted((system or {}).items()):
        if source.startswith("tools/"):
            continue
        for pattern, allowed in SYSTEM_HEADERS:
            if pattern.search(header) and source not in allowed:
                faults.append(f"{source}: <{header}> belongs in {', '.join(sorted(allowed))} (in {path})")
    return faults


def to_dot(nodes, edges, layers):
    lines = ["digraph includes {", "  rankdir=BT;", '  node [shape=box, fontname="Helvetica"];',
             '  edge [color="#555555"];']
    for i, names in enumerate(layers):
        present = [n for n in names if n in nodes]
        if present:
            lines.append("  { rank=same; " + " ".join(f'"{n}";' for n in present) + " }")
    # Arrows only, no counts: the picture changes when the layering does.
    for source, target in sorted(edges):
        lines.append(f'  "{source}" -> "{target}";')
    lines.append("}")
    return "\n".join(lines) + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the tree to read (default: this script's repository)")
    parser.add_argument("--dot", help="write the subsystem graph as Graphviz dot to this file")
    parser.add_argument("--svg", help="also draw it to this SVG file (needs dot)")
    parser.add_argument("--png", help="also draw it to this PNG file (needs dot)")
    args = parser.parse_args(argv)

    edges, nodes, system = build_graph(args.root)
    if args.dot or args.svg or args.png:
        text = to_dot(nodes, edges, LAYERS)
        if args.dot:
            with open(args.dot, "w", encoding="utf-8") as f:
                f.write(text)
        for kind, out in (("svg", args.svg), ("png", args.png)):
            if not out:
                continue
            if shutil.which("dot"):
                subprocess.run(["dot", f"-T{kind}", "-o", out], input=text.encode(), check=True)
            else:
                print(f"dot not found (Debian: graphviz): {out} not drawn", file=sys.stderr)

    faults = check(nodes, edges, LAYERS, system)
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f"{len(nodes)} subsystems, {len(edges)} arrows, all downwards")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
