#pragma once

#include "app/InputScript.h"
#include "engine/device/DeviceResult.h"
#include "engine/ui/Geometry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Engine;

// Plays an input script against the running engine. Called before every tick,
// it runs the commands whose time has come, in file order, and moves the
// drags in progress. Pointer input goes to the EventSystem as touch 0, in
// screen pixels, and is dispatched by the next tick; `shot` writes the last
// picture drawn, through the given function. Commands that name a node find
// it as the last frame left the tree; a path that names no active node on
// screen stops the script. At most pointerInputPerFrame pointer commands run
// on one frame; those due beyond them, and the commands after them, wait for
// the next frames, so that no burst makes a frame long (a stop request is
// seen between frames).
class ScriptPlayer {
public:
    static constexpr size_t pointerInputPerFrame = 64;

    // Writes the current picture to a file; false (having said why) when it cannot.
    using ShotWriter = std::function<DeviceStatus(const std::string& file)>;

    // The status of a run that stopped at a node path naming no node.
    static constexpr int missingNodeStatus = 3;

    // `source` names the script in messages, as "<source>:<line>: <problem>".
    ScriptPlayer(std::vector<ScriptCommand> commands, std::string source, ShotWriter writeShot);

    // Runs what is due at the engine's unscaled time; false once `quit` ran or
    // the script stopped.
    bool runDue(Engine& engine);
    // Unscaled seconds from `now` until the script has something to do: 0
    // while a drag moves, infinity once it has nothing left.
    double secondsUntilNext(double now) const;
    // 0 while every command did its part; 1 once a screenshot or a tree could
    // not be written; missingNodeStatus once a node path named nothing.
    int status() const { return m_status; }

private:
    // A drag in screen pixels, pressed on the frame it started.
    struct Drag {
        Vec2 from;
        Vec2 to;
        double start = 0;
        double seconds = 0;
    };

    void run(const ScriptCommand& command, Engine& engine);
    void startDrag(const ScriptCommand& command, Vec2 from, Vec2 to);
    void moveDrags(double now);
    // The screen centre of the node a command's path names; none, having
    // stopped the script, when it names none.
    std::optional<Vec2> nodeCentre(const ScriptCommand& command, const Engine& engine);
    void report(const ScriptCommand& command, const std::string& problem);

    std::vector<ScriptCommand> m_commands;
    std::string m_source;
    ShotWriter m_writeShot;
    size_t m_next = 0;
    std::vector<Drag> m_drags;
    bool m_stopped = false;
    int m_status = 0;
};
