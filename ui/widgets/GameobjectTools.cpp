/*
 * Gives each group its starting opacity before its own tween begins, so that they all fade
 * together; without groups nothing happens.
 */
#include "ui/widgets/GameobjectTools.h"

#include "engine/core/Node.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/CanvasGroup.h"

#include <vector>

void GameobjectTools::FadeCanvasGroupInChildren(Node* node, float startval, float endval, float time) {
    std::vector<CanvasGroup*> groups;
    node->getComponentsInChildren(groups);
    for (CanvasGroup* group : groups) {
        group->setAlpha(startval);
        UiTweens::fade(group, endval, time);
    }
}
