#!/usr/bin/env python3
"""The layer check catches each way of running up the table, on a small tree of its own."""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import check_layers  # noqa: E402

README = """# Tree

## Layers

| layer | library | folders | holds |
|---|---|---|---|
| 1 | `engine_core` | `engine/core` | |
| 2 | `core` | `core` | |
| 3 | `economy` | `economy` | |
| 4 | `screens` | `screens` | |
| 5 | `app_run` | `app` | |
| 6 | `velnor` | `app/main.cpp`, `app/AppStartup.*` | |

## Next
"""

FILES = {
    "engine/core/Log.h": "#pragma once\nclass Debug {\npublic:\n    static void LogError();\n};\n",
    "engine/core/Log.cpp": '#include "engine/core/Log.h"\n\nvoid Debug::LogError() {}\n',
    "core/GameData.h": "#pragma once\nclass GameData {\npublic:\n    static bool haveLockBefore(int id);\n};\n",
    "core/GameData.cpp": '#include "core/GameData.h"\n',
    "economy/Access.cpp": '#include "core/GameData.h"\n',
    "screens/UIHall.h": "#pragma once\nclass UIHall {};\n",
    "app/AppStartup.h": "#pragma once\n",
    "app/Window.cpp": '#include "app/Window.h"\n',
    "app/Window.h": "#pragma once\n",
    "tests/support/Fake.h": "#pragma once\n",
}


class Tree:
    def __init__(self, changes=None, readme=README):
        self.folder = pathlib.Path(tempfile.mkdtemp())
        (self.folder / "README.md").write_text(readme)
        for path, text in {**FILES, **(changes or {})}.items():
            (self.folder / path).parent.mkdir(parents=True, exist_ok=True)
            (self.folder / path).write_text(text)
        self.table = check_layers.Table.from_readme(self.folder / "README.md")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        shutil.rmtree(self.folder)


class IncludeTests(unittest.TestCase):
    def test_includes_that_run_up_the_table_are_found_however_spelled(self):
        cases = [
            ("engine/core/Log.cpp", "#include <screens/UIHall.h>", "of screens, a higher layer than engine_core"),
            ("engine/core/Log.cpp", '#include "../../screens/UIHall.h"', "of screens"),
            ("engine/core/Log.cpp", '#  include   "screens/UIHall.h" // note', "of screens"),
            ("core/GameData.cpp", '#include "../economy/Missing.h"', "of economy"),
            ("app/Window.cpp", '#include "AppStartup.h"', "of velnor, a higher layer than app_run"),
            ("core/GameData.cpp", '#include "tests/support/Fake.h"', "belongs to no library"),
            ("core/GameData.cpp", "#define HEADER <screens/UIHall.h>\n#include HEADER", "a computed name"),
        ]
        for path, line, expected in cases:
            with self.subTest(line=line), Tree({path: FILES.get(path, "") + line + "\n"}) as tree:
                problems = check_layers.check_includes(tree.folder, tree.table)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])
                self.assertTrue(problems[0].startswith(path + ":"), problems[0])

    def test_includes_down_the_table_in_comments_and_of_outside_headers_pass(self):
        lines = [
            '#include "Log.h"',
            "#include <engine/core/Log.h>",
            '#include "core/BuildSettings.h"',
            "#include <SDL.h>",
            "// #include <screens/UIHall.h>",
            "/* #include <screens/UIHall.h> */",
        ]
        with Tree({"economy/Access.cpp": "\n".join(lines) + "\n",
                   "engine/core/Log.cpp": FILES["engine/core/Log.cpp"] + '#include "Log.h"\n'}) as tree:
            self.assertEqual(check_layers.check_includes(tree.folder, tree.table), [])


class DefinitionTests(unittest.TestCase):
    def test_a_member_defined_in_another_library_than_its_class_is_found(self):
        access = '#include "core/GameData.h"\n\nbool GameData::haveLockBefore(int id) {\n    return id > 3;\n}\n'
        with Tree({"economy/Access.cpp": access}) as tree:
            self.assertEqual(check_layers.check_definitions(tree.folder, tree.table),
                             ["economy/Access.cpp:3: defines GameData::haveLockBefore in economy, "
                              "but GameData is defined in core"])

    def test_calls_and_members_of_the_library_itself_are_not_definitions(self):
        user = ('#include "core/GameData.h"\n\nclass Access {\n    bool open();\n};\n\n'
                "bool Access::open() {\n    for (int id :\n         GameData::haveLockBefore(3)) {\n    }\n"
                "    return GameData::haveLockBefore(4);\n}\n")
        with Tree({"economy/Access.cpp": user}) as tree:
            self.assertEqual(check_layers.check_definitions(tree.folder, tree.table), [])


class TargetTests(unittest.TestCase):
    def test_targets_are_held_to_the_table(self):
        good = [("engine_core", "STATIC_LIBRARY", ["engine/core/Log.cpp"], []),
                ("core", "STATIC_LIBRARY", ["core/GameData.cpp"], ["engine_core"]),
                ("economy", "STATIC_LIBRARY", [], ["core"]),
                ("screens", "STATIC_LIBRARY", [], ["economy"]),
                ("app_run", "STATIC_LIBRARY", ["app/Window.cpp"], ["screens"]),
                ("velnor", "EXECUTABLE", ["app/main.cpp", "app/AppStartup.cpp"], ["app_run"])]
        cases = [
            ([("app_cli", "STATIC_LIBRARY", ["app/CommandLine.cpp"], ["engine_core"])],
             "static library app_cli is not in the layer table"),
            ([("core", "STATIC_LIBRARY", ["core/GameData.cpp", "economy/Access.cpp"], [])],
             "core compiles economy/Access.cpp, which belongs to economy"),
            ([("core", "STATIC_LIBRARY", ["core/GameData.cpp"], ["engine_core", "economy"])],
             "core depends on economy, a higher layer"),
        ]
        with Tree() as tree:
            self.assertEqual(check_layers.check_targets(good, tree.table), [])
            for change, expected in cases:
                with self.subTest(expected=expected):
                    names = {name for name, _, _, _ in change}
                    targets = [target for target in good if target[0] not in names] + change
                    problems = check_layers.check_targets(targets, tree.table)
                    self.assertEqual([problem for problem in problems if expected in problem], problems)
                    self.assertEqual(len(problems), 1, problems)
            self.assertEqual(check_layers.check_targets(good[1:], tree.table),
                             ["README: the layer table names engine_core, which CMake does not build"])

    def test_a_folder_of_code_outside_the_table_is_found(self):
        with Tree({"web/Host.cpp": '#include "screens/UIHall.h"\n', "bench/Bench.cpp": "",
                   "art/notes.txt": ""}) as tree:
            self.assertEqual(check_layers.check_unlisted_folders(tree.folder, tree.table),
                             ["README: web/ holds C++ files but no row of the layer table"])

    def test_a_folder_may_hold_neighbouring_rows_but_not_floors_apart(self):
        readme = README.replace("| 3 | `economy` | `economy` |", "| 3 | `economy` | `core/economy` |")
        with Tree(readme=readme) as tree:
            self.assertEqual(check_layers.check_floors(tree.table), [])
        readme = README.replace("| 4 | `screens` | `screens` |", "| 4 | `screens` | `core/screens` |")
        with Tree(readme=readme) as tree:
            self.assertEqual(check_layers.check_floors(tree.table),
                             ["README: core/ holds core and screens, floors apart in the layer table"])


@unittest.skipUnless(shutil.which("g++") and shutil.which("ar") and shutil.which("nm"), "needs g++, ar, nm")
class SymbolTests(unittest.TestCase):
    def build(self, tree, library, code):
        source = tree.folder / f"{library}.cpp"
        source.write_text(code)
        archive = tree.folder / f"lib{library}.a"
        subprocess.run(["g++", "-std=c++20", "-c", "-I", str(tree.folder), str(source), "-o",
                        str(source.with_suffix(".o"))], check=True)
        subprocess.run(["ar", "rcs", str(archive), str(source.with_suffix(".o"))], check=True)
        return str(archive)

    def test_definitions_away_from_their_class_and_uses_of_a_higher_library_are_found(self):
        with Tree() as tree:
            libraries = {
                "engine_core": self.build(tree, "engine_core", '#include "engine/core/Log.h"\n'
                                          "void Debug::LogError() {}\n"),
                "core": self.build(tree, "core", '#include "core/GameData.h"\n#include "engine/core/Log.h"\n'
                                   "bool ask() { Debug::LogError(); return GameData::haveLockBefore(1); }\n"),
                "economy": self.build(tree, "economy", '#include "core/GameData.h"\n'
                                      "bool GameData::haveLockBefore(int id) { return id > 3; }\n"),
            }
            problems = check_layers.check_symbols(tree.folder, tree.table, libraries)
            self.assertEqual(problems, [
                "core: uses GameData::haveLockBefore(int), defined only in economy above it",
                "economy: defines GameData::haveLockBefore(int), but GameData is defined in core",
            ])

    def test_names_of_demangled_symbols(self):
        cases = [
            ("GameData::haveLockBefore(Chapter const&)", "GameData"),
            ("vtable for UIHall", "UIHall"),
            ("guard variable for Tool::GetTouch(Node*, bool)::cache", "Tool"),
            ("std::shared_ptr<Book> Holder<int>::get<Book>(int) const", "Holder"),
            ("Aes128Cbc::decrypt[abi:cxx11](std::basic_string_view<char>)", "Aes128Cbc"),
            ("Ref<Node>::operator bool() const", "Ref"),
            ("Rect::operator()(int)", "Rect"),
            ("main", None),
            ("(anonymous namespace)::helper()", None),
        ]
        for symbol, scope in cases:
            with self.subTest(symbol=symbol):
                self.assertEqual(check_layers.symbol_scope(symbol), scope)


if __name__ == "__main__":
    unittest.main()
