#pragma once

#include "economy/LocalSaveManager.h"

#include <array>
#include <cstdint>
#include <functional>

// A change of what the user owns (the ticket counters, unlocks, the day of the
// last free tickets, credited orders), made in memory and written in one step.
// When that write does not reach the disk, the save document and the ledger go
// back to how they were when the change began and CHANGE_MONEY is announced,
// so that the balance and the unlocks never run ahead of what is stored.
// Changes inside another are written, and taken back, by the outermost one.
// A change is not opened inside a plain WriteBatch, whose later write it could
// not take back. Main thread only.
class MoneyChange {
public:
    // Whether a change that could not be stored tells the user through
    // onRefused; a caller with words of its own for its failure says No.
    enum class Tell { Yes, No };

    explicit MoneyChange(Tell tell = Tell::Yes);
    // Commits, unless commit() was called.
    ~MoneyChange();
    MoneyChange(const MoneyChange&) = delete;
    MoneyChange& operator=(const MoneyChange&) = delete;

    // Writes the change; false when it did not reach the disk and was taken
    // back. An inner change answers true: the outermost one tells.
    [[nodiscard]] bool commit();

    // Tells the user that what they own could not be saved; called at the
    // first refused change of a session that tells, not again until
    // resetSession().
    static inline std::function<void()> onRefused;
    static void resetSession() { s_told = false; }

private:
    LocalSaveManager::Document m_document;
    std::array<int64_t, 3> m_counters;
    Tell m_tell;
    bool m_outermost;
    bool m_open = true;
    LocalSaveManager::WriteBatch m_batch;

    static inline int s_depth = 0;
    static inline bool s_told = false;
};
