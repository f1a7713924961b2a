/*
 * Loads the atlas shared through GameData, as the 50% start-up stage.
 */
#include "core/GameData.h"

#include "engine/res/Resources.h"

void GameData::Init() {
    atlas1 = Resources::loadAtlas("Atlas/atlas1");
}
