#pragma once

#include "core/Book.h"
#include "core/Chapter.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

#include <memory>

class SpriteAtlas;

// State of the current run; every field starts empty.
class GameData {
public:
    // The book open in the reader.
    static inline std::shared_ptr<Book> currentBook;
    // The reader's scrolling content node.
    static inline Ref<Node> read_scroll_content;
    // The chapter for which the unlock dialog was last opened.
    static inline std::shared_ptr<Chapter> currentUnlockChapter;
    // The reader's tracked chapter, the one its title shows.
    static inline std::shared_ptr<Chapter> currentViewChapter;
    // The shared sprite atlas "Atlas/atlas1".
    static inline std::shared_ptr<const SpriteAtlas> atlas1;

    // Loads the shared sprite atlas.
    static void Init();
    // True when a chapter before this one of the current book is still locked.
    static bool haveLockBefore(const Chapter& chapter);
};
