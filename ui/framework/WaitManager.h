#pragma once

// Opens and closes the wait overlay UIWait, never more than one.
class WaitManager {
public:
    // Whether the manager has the overlay open.
    static inline bool haveWait = false;

    // Opens the overlay unless the manager has it open already.
    static void StartWait();
    // Closes the overlay if one is open, and clears haveWait either way.
    static void EndWait();
};
