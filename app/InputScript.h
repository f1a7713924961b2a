#pragma once

#include "engine/ui/KeyInput.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of an input script: `<t> <command> <args>`, where t is in seconds
// of game time since launch and coordinates are canvas design units (1080
// wide) from the canvas's top-left corner (in a window wider than the phone's
// shape, the canvas is the column at its centre).
struct ScriptCommand {
    enum class Kind {
        Tap,
        Press,
        Move,
        Release,
        Drag,
        Wheel,
        Pause,
        Resume,
        Send,
        Shot,
        Quit,
        TapNode,
        PressNode,
        ReleaseNode,
        DragNode,
        Tree,
        Key,
        // A testing aid: writes the process's resident memory in bytes.
        Memory,
    };

    int line = 0;
    double time = 0;
    Kind kind = Kind::Quit;
    // tap, press, move, release, wheel: (x1, y1); drag: from (x1, y1) to (x2, y2);
    // dragnode: by (x2, y2) from the node's centre.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // drag, dragnode: how long it takes; wheel: the steps (positive away from the user).
    double seconds = 0;
    float wheelSteps = 0;
    // send: the node, the method and the rest of the line; shot, tree, memory: the file.
    std::string node, method, text;
    // tapnode, pressnode, releasenode, dragnode: node names joined by "/",
    // which name the nodes whose full path ends with them.
    std::string path;
    // key: the key pressed.
    KeyPress key;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    // "<source>:<line>: <problem>" for the first malformed line.
    std::optional<std::string> error;
};

// Reads a script, which may start with a UTF-8 byte-order mark. Blank lines and
// lines starting with # are skipped; times must not go back.
ParsedScript parseInputScript(std::string_view text, std::string_view source);
