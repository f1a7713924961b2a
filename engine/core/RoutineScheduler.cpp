/*
 * Steps coroutines along with the engine's frames. Starting one stores its handle under a new id
 * and runs it at once up to its first wait; each wait reaches park through the promise and records
 * when the routine is due. Two passes, one for frame and timed waits and one for end-of-frame
 * waits, collect the due ids and resume them one by one. The scheduler owns the coroutine frames
 * and destroys each when it finishes, is stopped or is found due after its owner is gone.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace {
// Frame times are sums of binary fractions such as 1/30; without a little
// slack a one-second wait at 30 ticks per second could miss its tick.
constexpr double kTimeSlack = 1e-7;
} // namespace

// Rethrows the current exception to learn its type. Returning normally sends the coroutine to its
// final suspend point, so resume finds it done and removes its entry.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& error) {
        Debug::LogException(std::string("Routine failed: ") + error.what());
    } catch (...) {
        Debug::LogException("Routine failed with an unknown exception");
    }
}

void RoutineAwaiter::await_suspend(Routine::Handle handle) const {
    handle.promise().scheduler->park(handle.promise().id, wait, seconds);
}

RoutineScheduler::RoutineScheduler(const FrameClock& clock)
    : m_clock(clock) {}

RoutineScheduler::~RoutineScheduler() {
    for (auto& [id, entry] : m_entries)
        entry.handle.destroy();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    const uint64_t id = m_nextId++;
    Routine::Handle handle = routine.release();
    // The awaiter reads both fields at the first wait, so they are set before the first resume;
    // the initial suspend has kept the body from running until now.
    handle.promise().scheduler = this;
    handle.promise().id = id;
    m_entries.emplace(id, Entry{handle, Ref<Component>(&owner)});
    resume(id);
    return RoutineHandle{id};
}

void RoutineScheduler::stop(RoutineHandle handle) {
    auto it = m_entries.find(handle.id);
    if (it == m_entries.end())
        return;
    // A running routine may be the very one calling this, and its frame cannot be destroyed under
    // it. It is only marked, and resume destroys it at its next suspension.
    if (it->second.running)
        it->second.stopRequested = true;
    else
        destroyEntry(it);
}

void RoutineScheduler::stopAllOwnedBy(const Component& owner) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        if (it->second.owner.get() == &owner) {
            if (it->second.running)
                it->second.stopRequested = true;
            else
                destroyEntry(it);
        }
        it = next;
    }
}

void RoutineScheduler::park(uint64_t id, RoutineWait wait, double seconds) {
    Entry& entry = m_entries.at(id);
    entry.wait = wait;
    // Parking at time 2.0 for 0.5 seconds gives 2.5. Only timed waits read this value.
    entry.wakeTime = m_clock.time + seconds;
    entry.parkedFrame = m_clock.frameCount;
}

void RoutineScheduler::resumeFrameWaits() {
    resumeDue(false);
}

void RoutineScheduler::resumeEndOfFrame() {
    resumeDue(true);
}

double RoutineScheduler::secondsUntilNextWake() const {
    double earliest = std::numeric_limits<double>::infinity();
    for (const auto& [id, entry] : m_entries) {
        if (entry.wait != RoutineWait::Seconds)
            return 0;
        earliest = std::min(earliest, std::max(0.0, entry.wakeTime - kTimeSlack - m_clock.time));
    }
    return earliest;
}

bool RoutineScheduler::isDue(const Entry& entry, bool endOfFrame) const {
    if (entry.running)
        return false;
    switch (entry.wait) {
    case RoutineWait::EndOfFrame:
        return endOfFrame;
    case RoutineWait::NextFrame:
        // A wait parked in this frame is never due in it, so even a wait of 0 seconds lasts until
        // the next tick.
        return !endOfFrame && entry.parkedFrame < m_clock.frameCount;
    case RoutineWait::Seconds:
        return !endOfFrame && entry.parkedFrame < m_clock.frameCount &&
               m_clock.time + kTimeSlack >= entry.wakeTime;
    }
    return false;
}

// Routines that become due while this pass runs (a routine started or parked by
// another) wait for the next pass, so a pass always ends.
void RoutineScheduler::resumeDue(bool endOfFrame) {
    m_due.clear();
    for (auto& [id, entry] : m_entries)
        if (isDue(entry, endOfFrame))
            m_due.push_back(id);
    for (uint64_t id : m_due) {
        auto it = m_entries.find(id);
        // A routine resumed earlier in this pass may have stopped this one, so the id is looked up
        // afresh.
        if (it == m_entries.end() || !isDue(it->second, endOfFrame))
            continue;
        Component* owner = it->second.owner.get();
        if (!owner) {
            destroyEntry(it);
            continue;
        }
        if (owner->destroyPending())
            continue;
        resume(id);
    }
}

void RoutineScheduler::resume(uint64_t id) {
    auto it = m_entries.find(id);
    Routine::Handle handle = it->second.handle;
    it->second.running = true;
    handle.resume();
    // The entry still exists: while it was marked running, a stop could only set its flag.
    it = m_entries.find(id);
    it->second.running = false;
    if (handle.done() || it->second.stopRequested)
        destroyEntry(it);
}

void RoutineScheduler::destroyEntry(std::map<uint64_t, Entry>::iterator it) {
    Routine::Handle handle = it->second.handle;
    // Erased first, so destructors of the coroutine's locals that call the scheduler no longer
    // find this id.
    m_entries.erase(it);
    handle.destroy();
}
