#include "core/GameData.h"

#include "engine/core/Log.h"
#include "engine/res/Resources.h"

void GameData::Init() {
    atlas1 = Resources::loadAtlas("Atlas/atlas1");
}

bool GameData::haveLockBefore(const Chapter& chapter) {
    if (!currentBook) {
        Debug::LogError("GameData: haveLockBefore needs the book open in the reader");
        return false;
    }
    for (const std::shared_ptr<Chapter>& earlier : currentBook->chapters) {
        if (earlier->id >= chapter.id) {
            break;
        }
        if (earlier->needPay && !earlier->havePay) {
            return true;
        }
    }
    return false;
}
