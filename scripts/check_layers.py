#!/usr/bin/env python3
"""Holds the code to the layer table of README.md ("Layers").

Each library may include and link only libraries of its own row or rows above
it in the table (lower layers). Checked:
  - every #include "..." of every C++ file of a library folder;
  - every link edge between our libraries in CMake's dependency graph
    (cmake --graphviz), which must also be free of cycles.

Usage: check_layers.py SOURCE_DIR GRAPHVIZ_DOT
Prints one line per problem and exits 1 if there is any.
"""

import pathlib
import re
import sys


def read_layers(readme):
    """Library rows of the README table, bottom first: [(library, [folders])]."""
    text = readme.read_text(encoding="utf-8")
    section = text.split("## Layers", 1)
    if len(section) < 2:
        sys.exit("check_layers: README.md has no \"## Layers\" section")
    rows = []
    for line in section[1].splitlines():
        if line.startswith("## "):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not cells[0].isdigit():
            continue
        library = cells[1].strip("`")
        folders = [folder.strip("`/ ") for folder in cells[2].split(",")]
        rows.append((int(cells[0]), library, folders))
    rows.sort()
    return [(library, folders) for _, library, folders in rows]


def owner(path, folder_to_library):
    """The library whose folder holds `path` (the longest folder that matches)."""
    best = None
    for folder, library in folder_to_library.items():
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return folder_to_library.get(best) if best else None


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"', re.MULTILINE)
NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', re.MULTILINE)


def check_includes(source, layers, rank, folder_to_library):
    problems = []
    for _, folders in layers:
        for folder in folders:
            root = source / folder
            for file in sorted(root.glob("*")):
                if file.suffix not in (".cpp", ".h"):
                    continue
                relative = file.relative_to(source).as_posix()
                library = owner(relative, folder_to_library)
                text = file.read_text(encoding="utf-8", errors="replace")
                for match in INCLUDE.finditer(text):
                    target = owner(match.group(1), folder_to_library)
                    if target and rank[target] > rank[library]:
                        line = text.count("\n", 0, match.start()) + 1
                        problems.append(f"{relative}:{line}: includes \"{match.group(1)}\" of {target}, "
                                        f"a higher layer than {library}")
    return problems


def check_graph(dot, rank):
    text = dot.read_text(encoding="utf-8")
    names = dict(NODE.findall(text))
    edges = {}
    problems = []
    for source, target in EDGE.findall(text):
        a, b = names.get(source), names.get(target)
        if a in rank and b in rank:
            edges.setdefault(a, set()).add(b)
            if rank[b] > rank[a]:
                problems.append(f"CMake: {a} links {b}, a higher layer")
    # Depth-first search for a cycle among our libraries.
    state = {}

    def visit(node, path):
        state[node] = "open"
        for next_node in sorted(edges.get(node, ())):
            if state.get(next_node) == "open":
                cycle = path[path.index(next_node):] + [next_node]
                problems.append("CMake: link cycle " + " -> ".join(cycle))
            elif next_node not in state:
                visit(next_node, path + [next_node])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source = pathlib.Path(sys.argv[1])
    layers = read_layers(source / "README.md")
    rank = {library: index for index, (library, _) in enumerate(layers)}
    folder_to_library = {folder: library for library, folders in layers for folder in folders}
    problems = check_includes(source, layers, rank, folder_to_library)
    problems += check_graph(pathlib.Path(sys.argv[2]), rank)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
