#pragma once

#include <memory>

class SpriteAtlas;

// State of the current run; every field starts empty. The state of an open
// book lives in its reading session (economy/ReadingSession.h), not here.
class GameData {
public:
    // The shared sprite atlas "Atlas/atlas1".
    static inline std::shared_ptr<const SpriteAtlas> atlas1;

    // Loads the shared sprite atlas.
    static void Init();
};
