#pragma once

#include "app/InputScript.h"

#include <cstddef>
#include <functional>
#include <vector>

class Engine;

// Plays an input script against the running engine. Called before every tick,
// it runs the commands whose time has come, in file order, and moves the
// drags in progress. Pointer input goes to the EventSystem as touch 0, in
// screen pixels, and is dispatched by the next tick; `shot` writes the last
// picture drawn, through the given function.
class ScriptPlayer {
public:
    // Writes the current picture to a file; false (having said why) when it cannot.
    using ShotWriter = std::function<bool(const std::string& file)>;

    ScriptPlayer(std::vector<ScriptCommand> commands, ShotWriter writeShot);

    // Runs what is due at the engine's unscaled time; false once `quit` ran.
    bool runDue(Engine& engine);
    // Whether a screenshot could not be written.
    bool failed() const { return m_failed; }

private:
    void run(const ScriptCommand& command, Engine& engine);
    void moveDrags(double now);

    std::vector<ScriptCommand> m_commands;
    ShotWriter m_writeShot;
    size_t m_next = 0;
    // Drags in progress, pressed on an earlier frame.
    std::vector<const ScriptCommand*> m_drags;
    bool m_quit = false;
    bool m_failed = false;
};
