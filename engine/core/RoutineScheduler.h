#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <map>
#include <vector>

class Component;
struct FrameClock;

// Keeps the suspended routines of one engine and resumes them when their wait is over.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameClock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAllOwnedBy(const Component& owner);
    bool isRunning(RoutineHandle handle) const { return m_entries.contains(handle.id); }
    size_t count() const { return m_entries.size(); }

    // Step 5 of the tick: next-frame and timed waits that are due.
    void resumeFrameWaits();
    // Step 8 of the tick: end-of-frame waits.
    void resumeEndOfFrame();

    // Game seconds until the earliest routine is due: 0 when one waits for the
    // next frame or its end, infinity when none waits.
    double secondsUntilNextWake() const;

    // Called from a routine's awaiter while it suspends.
    void park(uint64_t id, RoutineWait wait, double seconds);

private:
    struct Entry {
        Routine::Handle handle;
        Ref<Component> owner;
        RoutineWait wait = RoutineWait::NextFrame;
        double wakeTime = 0.0;
        int64_t parkedFrame = 0;
        bool running = false;
        bool stopRequested = false;
    };

    void resume(uint64_t id);
    void resumeDue(bool endOfFrame);
    bool isDue(const Entry& entry, bool endOfFrame) const;
    void destroyEntry(std::map<uint64_t, Entry>::iterator it);

    const FrameClock& m_clock;
    // Ordered by start, so routines due at the same moment resume in the order they were started.
    std::map<uint64_t, Entry> m_entries;
    std::vector<uint64_t> m_due;
    uint64_t m_nextId = 1;
};
