#!/usr/bin/env python3
"""Holds the code to the layer table of README.md ("Layers").

Each library or program may include, link and define only what belongs to its
own row or rows above it in the table (lower layers). The table's "folders"
cell names folders (a file belongs to the longest one that holds it) and files
(`app/main.cpp`, or `app/AppStartup.*` for the header and the source). A row
whose library cell says "(web build)" names a library that only the web build
(emscripten) makes, so a desktop build folder need not have it.

  check_layers.py SOURCE_DIR BUILD_DIR
      For ./velnor.sh lint, on a configured build folder whose CMake file API
      was asked for its code model (BUILD_DIR/.cmake/api/v1/query/codemodel-v2):
      - every #include, quoted or angled, resolved as the compiler does
        (quoted ones against the including file's folder first);
      - every target of ours is a row, compiles only files of its row, and
        depends on no target of a higher row;
      - each top-level folder holds the rows of one floor: its rows follow
        one another in the table; one with C++ files is in the table, unless
        it holds programs that may use everything (tests, bench, fuzz);
      - a member function is defined in a library whose files define its class.
  check_layers.py --symbols SOURCE_DIR LIBRARY=FILE...
      For the test suite, on built libraries: a strong symbol is defined in
      the library that defines its class or namespace, and a library uses no
      symbol that only a higher one defines.

Prints one line per problem and exits 1 if there is any.
"""

import json
import os
import pathlib
import re
import subprocess
import sys

SOURCE_SUFFIXES = {".cpp", ".h", ".hpp", ".cc", ".inc", ".def", ".in"}


class Table:
    """The rows of the README's layer table, bottom first."""

    def __init__(self, rows, web_only=()):
        self.rows = rows  # [(library, [entries])]
        self.web_only = set(web_only)
        self.rank = {library: index for index, (library, _) in enumerate(rows)}
        self.folders = {}
        self.files = {}
        for library, entries in rows:
            for entry in entries:
                if entry.endswith(".*"):
                    self.files[entry[:-2]] = library
                elif pathlib.PurePosixPath(entry).suffix in SOURCE_SUFFIXES:
                    self.files[entry] = library
                else:
                    self.folders[entry] = library

    @classmethod
    def from_readme(cls, readme):
        text = readme.read_text(encoding="utf-8")
        section = text.split("\n## Layers\n", 1)
        if len(section) < 2:
            sys.exit("check_layers: README.md has no \"## Layers\" section")
        rows = []
        web_only = []
        for line in section[1].splitlines():
            if line.startswith("## "):
                break
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if len(cells) < 3 or not cells[0].isdigit():
                continue
            entries = [entry.strip("`/ ") for entry in cells[2].split(",")]
            library = cells[1].split()[0].strip("`")
            if "(web build)" in cells[1]:
                web_only.append(library)
            rows.append((int(cells[0]), library, entries))
        rows.sort()
        return cls([(library, entries) for _, library, entries in rows], web_only)

    def owner(self, path):
        """The library that a source-relative path belongs to, or None."""
        stem = str(pathlib.PurePosixPath(path).with_suffix(""))
        if path in self.files:
            return self.files[path]
        if stem in self.files:
            return self.files[stem]
        folder = pathlib.PurePosixPath(path).parent
        while True:
            if folder.as_posix() in self.folders:
                return self.folders[folder.as_posix()]
            if folder == folder.parent:
                return None
            folder = folder.parent

    def scanned_folders(self):
        return sorted({entry.split("/")[0] for _, entries in self.rows for entry in entries})


def source_files(source, table):
    """Every C++ file below the table's folders, as (relative path, library)."""
    found = []
    for top in table.scanned_folders():
        for file in sorted((source / top).rglob("*")):
            if file.is_file() and file.suffix in SOURCE_SUFFIXES:
                relative = file.relative_to(source).as_posix()
                library = table.owner(relative)
                if library:
                    found.append((relative, library))
    return found


def strip_comments(text):
    """Blanks comments and string contents out, keeping line numbers and include names."""

    def blank(match):
        kept = match.group(0)
        if kept.startswith("/"):
            return re.sub(r"[^\n]", " ", kept)
        return kept

    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', blank, text, flags=re.DOTALL)


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include(?:_next)?\b[ \t]*(.*)$', re.MULTILINE)


def resolve_include(spelling, including, source):
    """The source-relative path an include names, or None when it leaves our tree."""
    quoted = re.fullmatch(r'"([^"]+)"', spelling)
    angled = re.fullmatch(r"<([^>]+)>", spelling)
    name = (quoted or angled).group(1)
    candidates = []
    if quoted:
        candidates.append(os.path.normpath(os.path.join(os.path.dirname(including), name)))
    candidates.append(os.path.normpath(name))
    for candidate in candidates:
        if not candidate.startswith("..") and (source / candidate).is_file():
            return candidate
    # Neither is in the tree: a generated header (core/BuildSettings.h, named from the source
    # root as the build's include folder holds it), or a file not written yet.
    last = candidates[0] if name.startswith(".") else candidates[-1]
    return None if last.startswith("..") or os.path.isabs(last) else last


def check_includes(source, table):
    problems = []
    for relative, library in source_files(source, table):
        text = (source / relative).read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(strip_comments(text)):
            line = text.count("\n", 0, match.start()) + 1
            spelling = re.sub(r"\s*(//.*|/\*.*)?$", "", match.group(1))
            if not re.fullmatch(r'"[^"]+"|<[^>]+>', spelling):
                problems.append(f"{relative}:{line}: an include of a computed name ({spelling}) "
                                "cannot be checked; name the header")
                continue
            target_path = resolve_include(spelling, relative, source)
            if target_path is None:
                continue
            target = table.owner(target_path)
            if target is None:
                if (source / target_path).is_file():
                    problems.append(f"{relative}:{line}: includes {spelling}, which belongs to no "
                                    "library of the table")
            elif table.rank[target] > table.rank[library]:
                problems.append(f"{relative}:{line}: includes {spelling} of {target}, "
                                f"a higher layer than {library}")
    return problems


CLASS_DEFINITION = re.compile(
    r"\b(?:class|struct|union)\s+(?:(?:alignas\([^)]*\)|\[\[[^\]]*\]\])\s*)*(\w+)\s*(?:final\s*)?(?:\{|:(?!:))")
NAMESPACE_DEFINITION = re.compile(r"\bnamespace\s+([\w:]+)\s*\{")
# Definitions at namespace scope start at the line's start (the formatting indents nothing else
# there); the return type, if any, is on the same line.
OUT_OF_LINE = re.compile(
    r"^(?:[\w<>:,*&][\w:<>,*& \t]*?[ \t*&])?((?:\w+(?:<[^;{}()]*?>)?::)+)(~?\w+|operator\s*(?:\(\)|[^\s(]+))\s*"
    r"\([^;{}]*\)[^;{}]*(?:\{|=\s*default\s*;)", re.MULTILINE)


def defined_scopes(files, source):
    """Library -> class and namespace names whose bodies its files hold."""
    scopes = {}
    for relative, library in files:
        text = strip_comments((source / relative).read_text(encoding="utf-8", errors="replace"))
        names = scopes.setdefault(library, set())
        names.update(CLASS_DEFINITION.findall(text))
        for spelled in NAMESPACE_DEFINITION.findall(text):
            names.update(part for part in spelled.split("::") if part)
    return scopes


def scope_owners(scopes, name):
    return sorted(library for library, names in scopes.items() if name in names)


def check_definitions(source, table):
    """Out-of-line member definitions in a library that does not define the class."""
    files = source_files(source, table)
    scopes = defined_scopes(files, source)
    problems = []
    for relative, library in files:
        if not relative.endswith((".cpp", ".cc")):
            continue
        text = (source / relative).read_text(encoding="utf-8", errors="replace")
        for match in OUT_OF_LINE.finditer(strip_comments(text)):
            scope = re.sub(r"<.*>", "", match.group(1).rstrip(":").split("::")[-1])
            owners = scope_owners(scopes, scope)
            if owners and library not in owners:
                line = text.count("\n", 0, match.start(1)) + 1
                problems.append(f"{relative}:{line}: defines {scope}::{match.group(2)} in {library}, "
                                f"but {scope} is defined in {', '.join(owners)}")
    return problems


def read_code_model(build):
    """Our targets from CMake's file API: [(name, type, [sources], [dependencies])]."""
    reply = build / ".cmake" / "api" / "v1" / "reply"
    indexes = sorted(reply.glob("index-*.json"))
    if not indexes:
        sys.exit(f"check_layers: no CMake file API reply in {reply}; configure with the codemodel-v2 query")
    index = json.loads(indexes[-1].read_text())
    model = next(entry for entry in index["objects"] if entry["kind"] == "codemodel")
    configuration = json.loads((reply / model["jsonFile"]).read_text())["configurations"][0]
    targets = []
    for entry in configuration["targets"]:
        target = json.loads((reply / entry["jsonFile"]).read_text())
        if target["type"] == "UTILITY":
            continue
        # Sources written into the build folder (a placeholder of a library without files) are
        # named by absolute paths; those of the tree are relative to it.
        sources = [source["path"] for source in target.get("sources", [])
                   if not os.path.isabs(source["path"])]
        dependencies = [dependency["id"].split("::")[0] for dependency in target.get("dependencies", [])]
        targets.append((target["name"], target["type"], sources, dependencies))
    return targets


def check_targets(targets, table):
    problems = []
    ours = {name for name, _, _, _ in targets}
    for name, kind, sources, dependencies in sorted(targets):
        if name not in table.rank:
            problems.append(f"CMake: {kind.lower().replace('_', ' ')} {name} is not in the layer table")
            continue
        for source in sources:
            owner = table.owner(source)
            if owner != name:
                problems.append(f"CMake: {name} compiles {source}, which belongs to {owner or 'no row'}")
        for dependency in sorted(set(dependencies)):
            if dependency in table.rank and table.rank[dependency] > table.rank[name]:
                problems.append(f"CMake: {name} depends on {dependency}, a higher layer")
    for library, _ in table.rows:
        if library not in ours and library not in table.web_only:
            problems.append(f"README: the layer table names {library}, which CMake does not build")
    return problems


# Folders of programs that may use every library: they are no layer and nothing uses them.
CONSUMER_FOLDERS = {"tests", "bench", "fuzz", "build"}


def check_unlisted_folders(source, table):
    """A top-level folder with C++ files is in the table, or its files would go unchecked."""
    problems = []
    listed = set(table.scanned_folders())
    for folder in sorted(source.iterdir()):
        if not folder.is_dir() or folder.name.startswith(".") or folder.name in CONSUMER_FOLDERS | listed:
            continue
        if any(file.suffix in SOURCE_SUFFIXES - {".in"} for file in folder.rglob("*") if file.is_file()):
            problems.append(f"README: {folder.name}/ holds C++ files but no row of the layer table")
    return problems


def check_floors(table):
    """A top-level folder's rows follow one another, so the folders read in the table's order."""
    problems = []
    seen = {}
    for index, (library, entries) in enumerate(table.rows):
        for top in sorted({entry.split("/")[0] for entry in entries}):
            if top in seen and seen[top][-1] != index - 1:
                problems.append(f"README: {top}/ holds {seen[top][0]} and {library}, floors apart in the "
                                "layer table")
            seen.setdefault(top, [library, index])[-1] = index
    return problems


def unscoped(symbol):
    """The qualified name of a demangled symbol, without arguments and template arguments."""
    for prefix in ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for "):
        if symbol.startswith(prefix):
            return unscoped(symbol[len(prefix):]) + "::"  # a class's own data: the class is its scope
    for prefix in ("non-virtual thunk to ", "virtual thunk to ", "guard variable for "):
        if symbol.startswith(prefix):
            return unscoped(symbol[len(prefix):])
    depth = 0
    name = []
    for index, character in enumerate(symbol):
        starts_word = index == 0 or not (symbol[index - 1].isalnum() or symbol[index - 1] == "_")
        if depth == 0 and starts_word and symbol.startswith("operator", index):
            name.append("operator")
            break
        if character == "(" and depth == 0:
            break
        if character == "<":
            depth += 1
        elif character == ">":
            depth -= 1
        elif depth == 0:
            name.append(character)
    qualified = re.sub(r"\[abi:\w+\]", "", "".join(name))
    if " " in qualified:
        qualified = qualified.rsplit(" ", 1)[1]
    return qualified


def symbol_scope(symbol):
    """The class or namespace that directly holds a symbol's definition, or None."""
    qualified = unscoped(symbol)
    if "(anonymous namespace)" in symbol or "{lambda" in symbol or qualified.startswith(("std::", "__")):
        return None
    parts = qualified.split("::")
    return parts[-2] if len(parts) > 1 and parts[-2] else None


def read_symbols(file):
    """(strong defined symbols, undefined symbols) of a library, demangled."""
    output = subprocess.run(["nm", "-C", "--format=posix", file], check=True, capture_output=True,
                            text=True).stdout
    defined, undefined = set(), set()
    for line in output.splitlines():
        match = re.match(r"^(.*) ([A-Za-z]) [0-9a-f]*\s*[0-9a-f]*$", line)
        if not match or line.endswith(":"):
            continue
        symbol, kind = match.groups()
        if kind in "TDBR":
            defined.add(symbol)
        elif kind == "U":
            undefined.add(symbol)
    return defined, undefined - defined


def check_symbols(source, table, libraries):
    """libraries: {library: file}. Definitions where their class lives; no use of a higher library."""
    scopes = defined_scopes(source_files(source, table), source)
    symbols = {library: read_symbols(file) for library, file in libraries.items()}
    definers = {}
    for library, (defined, _) in symbols.items():
        for symbol in defined:
            definers.setdefault(symbol, set()).add(library)
    problems = []
    for library in sorted(symbols, key=lambda name: table.rank.get(name, -1)):
        if library not in table.rank:
            problems.append(f"{library}: not in the layer table")
            continue
        defined, undefined = symbols[library]
        for symbol in sorted(defined):
            scope = symbol_scope(symbol)
            owners = scope_owners(scopes, scope) if scope else []
            if owners and library not in owners:
                problems.append(f"{library}: defines {symbol}, but {scope} is defined in {', '.join(owners)}")
        for symbol in sorted(undefined):
            by = definers.get(symbol, set())
            if by and all(table.rank.get(other, -1) > table.rank[library] for other in by):
                problems.append(f"{library}: uses {symbol}, defined only in {', '.join(sorted(by))} above it")
    return problems


def main(arguments):
    if len(arguments) >= 2 and arguments[0] == "--symbols":
        source = pathlib.Path(arguments[1])
        libraries = dict(argument.split("=", 1) for argument in arguments[2:])
        problems = check_symbols(source, Table.from_readme(source / "README.md"), libraries)
    elif len(arguments) == 2:
        source, build = pathlib.Path(arguments[0]), pathlib.Path(arguments[1])
        table = Table.from_readme(source / "README.md")
        problems = check_floors(table) + check_unlisted_folders(source, table)
        problems += check_includes(source, table) + check_definitions(source, table)
        problems += check_targets(read_code_model(build), table)
    else:
        sys.exit(__doc__)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
