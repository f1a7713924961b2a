#include "app/ScriptPlayer.h"

#include "engine/core/Engine.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace {

// Scripted input is one finger.
constexpr int kTouch = 0;
// Times within this of a command's time count as reaching it, so that frame
// lengths that do not add up exactly still run a command on its frame.
constexpr double kTimeEpsilon = 1e-6;

// Design units from the top-left corner to screen pixels from the top-left corner.
float pixels(float units) {
    return units * float(Screen::width()) / Canvas::designWidth;
}

} // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, ShotWriter writeShot)
    : m_commands(std::move(commands))
    , m_writeShot(std::move(writeShot)) {}

bool ScriptPlayer::runDue(Engine& engine) {
    const double now = engine.clock().unscaledTime + kTimeEpsilon;
    moveDrags(now);
    while (!m_quit && m_next < m_commands.size() && m_commands[m_next].time <= now)
        run(m_commands[m_next++], engine);
    return !m_quit;
}

void ScriptPlayer::run(const ScriptCommand& command, Engine& engine) {
    const float x = pixels(command.x1);
    const float y = pixels(command.y1);
    switch (command.kind) {
    case ScriptCommand::Kind::Tap:
        EventSystem::pointerDown(kTouch, x, y);
        EventSystem::pointerUp(kTouch, x, y);
        break;
    case ScriptCommand::Kind::Press:
        EventSystem::pointerDown(kTouch, x, y);
        break;
    case ScriptCommand::Kind::Move:
        EventSystem::pointerMove(kTouch, x, y);
        break;
    case ScriptCommand::Kind::Release:
        EventSystem::pointerUp(kTouch, x, y);
        break;
    case ScriptCommand::Kind::Drag:
        EventSystem::pointerDown(kTouch, x, y);
        if (command.seconds > 0) {
            m_drags.push_back(&command);
        } else {
            EventSystem::pointerMove(kTouch, pixels(command.x2), pixels(command.y2));
            EventSystem::pointerUp(kTouch, pixels(command.x2), pixels(command.y2));
        }
        break;
    case ScriptCommand::Kind::Wheel:
        EventSystem::wheel(x, y, command.wheelSteps);
        break;
    case ScriptCommand::Kind::Pause:
    case ScriptCommand::Kind::Resume:
        if (const bool paused = command.kind == ScriptCommand::Kind::Pause;
            engine.applicationPaused() != paused)
            engine.setApplicationPaused(paused);
        break;
    case ScriptCommand::Kind::Send:
        engine.messages().send(command.node, command.method, command.text);
        break;
    case ScriptCommand::Kind::Shot:
        if (!m_writeShot(command.text))
            m_failed = true;
        break;
    case ScriptCommand::Kind::Quit:
        m_quit = true;
        break;
    }
}

// Drags started on an earlier frame move along their line, and end with a release at its end.
void ScriptPlayer::moveDrags(double now) {
    std::erase_if(m_drags, [now](const ScriptCommand* drag) {
        const ScriptCommand& c = *drag;
        const float t = float(std::min(1.0, (now - c.time) / c.seconds));
        const float x = pixels(c.x1 + (c.x2 - c.x1) * t);
        const float y = pixels(c.y1 + (c.y2 - c.y1) * t);
        EventSystem::pointerMove(kTouch, x, y);
        if (t < 1.0f)
            return false;
        EventSystem::pointerUp(kTouch, x, y);
        return true;
    });
}
