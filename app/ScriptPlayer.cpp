/*
 * Plays parsed commands against the engine as its unscaled clock reaches their times. runDue first
 * moves the drags under way, then runs commands from m_next on until one lies in the future, the
 * frame's pointer limit is reached or the script stops. Positions turn from design units into
 * pixels with the screen size of that moment. A failed file write is reported and raises the
 * status while playing goes on; a node that cannot be found ends it.
 */
#include "app/ScriptPlayer.h"

#include "app/NodePath.h"
#include "app/UiTreeDump.h"
#include "engine/core/Engine.h"
#include "engine/device/DurableFile.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace {

// Scripted input is one finger.
constexpr int kTouch = 0;
// Times within this of a command's time count as reaching it, so that frame
// lengths that do not add up exactly still run a command on its frame.
constexpr double kTimeEpsilon = 1e-6;

// Design units from the canvas's top-left corner to screen pixels from the
// screen's top-left corner; a screen wider than the phone's shape has the
// canvas in a column at its centre.
Vec2 pixels(float x, float y) {
    // `left` is in design units, so it is added before scaling: with left 100 and scale 0.5, the
    // point (200, 300) becomes (150, 150).
    const Canvas::Fit fit = Canvas::fitFor(Screen::width(), Screen::height());
    return {(x + fit.left) * fit.scale, y * fit.scale};
}

// A distance, which the column's place does not change.
Vec2 distance(float x, float y) {
    const float scale = Canvas::fitFor(Screen::width(), Screen::height()).scale;
    return {x * scale, y * scale};
}

// The resident set size from /proc/self/status, in bytes, as one line of text.
DeviceStatus writeResidentMemory(const std::string& file) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // When no line matches or the file cannot be opened, the last read leaves `line` empty, which
    // the check below takes as failure.
    while (std::getline(status, line) && line.rfind("VmRSS:", 0) != 0) {
    }
    if (line.empty())
        return DeviceError{"cannot read the resident memory from /proc/self/status"};
    // Six is the length of "VmRSS:"; atoll skips the blanks after it and stops before the unit. A
    // value of 2048 kB is written as 2097152.
    const long long kib = std::atoll(line.c_str() + 6);
    return DurableFile::replace(file, std::to_string(kib * 1024) + "\n");
}

// Tells which commands count towards pointerInputPerFrame. A drag counts once, on the frame it
// starts, however many moves it sends later.
bool isPointerInput(ScriptCommand::Kind kind) {
    using Kind = ScriptCommand::Kind;
    switch (kind) {
    case Kind::Tap:
    case Kind::Press:
    case Kind::Move:
    case Kind::Release:
    case Kind::Drag:
    case Kind::Wheel:
    case Kind::TapNode:
    case Kind::PressNode:
    case Kind::ReleaseNode:
    case Kind::DragNode:
        return true;
    case Kind::Pause:
    case Kind::Resume:
    case Kind::Send:
    case Kind::Shot:
    case Kind::Quit:
    case Kind::Tree:
    case Kind::Key:
    case Kind::Memory:
        return false;
    }
    return false;
}

} // namespace

// The commands must be in time order, as parseInputScript leaves them, since a later one is not
// looked at before those ahead of it have run.
ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, std::string source, ShotWriter writeShot)
    : m_commands(std::move(commands))
    , m_source(std::move(source))
    , m_writeShot(std::move(writeShot)) {}

bool ScriptPlayer::runDue(Engine& engine) {
    const double now = engine.clock().unscaledTime + kTimeEpsilon;
    // Drags go first so that one ending now lifts the finger before a command due at the same time
    // presses it again. A drag from 1.0 lasting 0.5 is thus released before a tap at 1.5. It also
    // means a drag started below makes its first move on a later frame.
    moveDrags(now);
    size_t pointerInput = 0;
    while (!m_stopped && m_next < m_commands.size() && m_commands[m_next].time <= now) {
        const bool pointer = isPointerInput(m_commands[m_next].kind);
        // The command stays at m_next for the next frame. Stopping here, rather than skipping to
        // other kinds, keeps file order: a screenshot after the 65th pointer command waits with
        // it.
        if (pointer && pointerInput == pointerInputPerFrame)
            break;
        pointerInput += pointer ? 1 : 0;
        run(m_commands[m_next++], engine);
    }
    return !m_stopped;
}

double ScriptPlayer::secondsUntilNext(double now) const {
    if (!m_drags.empty())
        return 0;
    if (m_stopped || m_next >= m_commands.size())
        return std::numeric_limits<double>::infinity();
    // Commands held back by the pointer limit are already past their time, and the clamp turns
    // their negative wait into 0.
    return std::max(0.0, m_commands[m_next].time - now);
}

void ScriptPlayer::run(const ScriptCommand& command, Engine& engine) {
    // Worked out for every kind, but used only by those that carry a position; the node commands
    // find theirs in nodeCentre.
    const Vec2 at = pixels(command.x1, command.y1);
    switch (command.kind) {
    case ScriptCommand::Kind::Tap:
        EventSystem::pointerDown(kTouch, at.x, at.y);
        EventSystem::pointerUp(kTouch, at.x, at.y);
        break;
    case ScriptCommand::Kind::Press:
        EventSystem::pointerDown(kTouch, at.x, at.y);
        break;
    case ScriptCommand::Kind::Move:
        EventSystem::pointerMove(kTouch, at.x, at.y);
        break;
    case ScriptCommand::Kind::Release:
        EventSystem::pointerUp(kTouch, at.x, at.y);
        break;
    case ScriptCommand::Kind::Drag:
        startDrag(command, at, pixels(command.x2, command.y2));
        break;
    case ScriptCommand::Kind::Wheel:
        EventSystem::wheel(at.x, at.y, command.wheelSteps);
        break;
    case ScriptCommand::Kind::Pause:
    case ScriptCommand::Kind::Resume:
        // The engine is told only of a change, so a second `pause` in a row does nothing.
        if (const bool paused = command.kind == ScriptCommand::Kind::Pause;
            engine.applicationPaused() != paused)
            engine.setApplicationPaused(paused);
        break;
    case ScriptCommand::Kind::Send:
        engine.messages().send(command.node, command.method, command.text);
        break;
    case ScriptCommand::Kind::Shot:
        if (DeviceStatus written = m_writeShot(command.text); !written.ok()) {
            report(command, written.error().message);
            // The larger status is kept, so a failed write cannot lower a higher one.
            m_status = std::max(m_status, 1);
        }
        break;
    case ScriptCommand::Kind::Quit:
        // Ends the loop in runDue at once, so later commands do not run even if they are due on
        // this frame.
        m_stopped = true;
        break;
    case ScriptCommand::Kind::TapNode:
        if (const auto centre = nodeCentre(command, engine)) {
            EventSystem::pointerDown(kTouch, centre->x, centre->y);
            EventSystem::pointerUp(kTouch, centre->x, centre->y);
        }
        break;
    case ScriptCommand::Kind::PressNode:
        if (const auto centre = nodeCentre(command, engine))
            EventSystem::pointerDown(kTouch, centre->x, centre->y);
        break;
    case ScriptCommand::Kind::ReleaseNode:
        // The centre is looked up anew, so the release lands where the node is now, not where it
        // was when pressed. If the node is gone, no release is sent and the script stops.
        if (const auto centre = nodeCentre(command, engine))
            EventSystem::pointerUp(kTouch, centre->x, centre->y);
        break;
    case ScriptCommand::Kind::DragNode:
        if (const auto centre = nodeCentre(command, engine)) {
            const Vec2 by = distance(command.x2, command.y2);
            startDrag(command, *centre, {centre->x + by.x, centre->y + by.y});
        }
        break;
    case ScriptCommand::Kind::Key:
        KeyInput::press(command.key);
        break;
    case ScriptCommand::Kind::Tree:
        if (DeviceStatus written = UiTreeDump::write(engine, command.text); !written.ok()) {
            report(command, written.error().message);
            m_status = std::max(m_status, 1);
        }
        break;
    case ScriptCommand::Kind::Memory:
        if (DeviceStatus written = writeResidentMemory(command.text); !written.ok()) {
            report(command, written.error().message);
            m_status = std::max(m_status, 1);
        }
        break;
    }
}

void ScriptPlayer::startDrag(const ScriptCommand& command, Vec2 from, Vec2 to) {
    EventSystem::pointerDown(kTouch, from.x, from.y);
    // moveDrags divides by the duration, so a drag of zero seconds has to be finished here. A
    // longer one counts from the command's own time, not the frame's, so a late frame does not
    // stretch it.
    if (command.seconds > 0) {
        m_drags.push_back({from, to, command.time, command.seconds});
    } else {
        EventSystem::pointerMove(kTouch, to.x, to.y);
        EventSystem::pointerUp(kTouch, to.x, to.y);
    }
}

// Drags started on an earlier frame move along their line, and end with a release at its end.
void ScriptPlayer::moveDrags(double now) {
    std::erase_if(m_drags, [now](const Drag& drag) {
        // Halfway through, a drag from y 800 to y 200 is at 500. The limit of 1 keeps a late frame
        // from overshooting: the last move and the release both land on the end point.
        const float t = float(std::min(1.0, (now - drag.start) / drag.seconds));
        const float x = drag.from.x + (drag.to.x - drag.from.x) * t;
        const float y = drag.from.y + (drag.to.y - drag.from.y) * t;
        EventSystem::pointerMove(kTouch, x, y);
        if (t < 1.0f)
            return false;
        EventSystem::pointerUp(kTouch, x, y);
        return true;
    });
}

std::optional<Vec2> ScriptPlayer::nodeCentre(const ScriptCommand& command, const Engine& engine) {
    if (const Node* node = NodePath::findTopmost(engine, command.path))
        return NodePath::screenCentre(*node);
    report(command, "no active node on screen matches \"" + command.path + "\"");
    // Callers send no input when they get no centre. Since m_stopped ends the run, no later
    // command can follow on from the step that was missed.
    m_status = missingNodeStatus;
    m_stopped = true;
    return std::nullopt;
}

void ScriptPlayer::report(const ScriptCommand& command, const std::string& problem) {
    std::fprintf(stderr, "velnor: %s:%d: %s\n", m_source.c_str(), command.line, problem.c_str());
}
