/*
 * Passes a node's change up through its ancestors.
 */
#include "engine/ui/UiVersion.h"

#include "engine/core/Node.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

void UiVersion::bump(const Node* node) {
    // Counts first, so the stamps below carry the new value; a null node stops here.
    bump();
    for (; node; node = node->parent())
        if (RectTransform* rect = RectTransform::of(node)) {
            rect->subtreeBounds().stamp(s_value);
            if (rect->watchedByLayout())
                LayoutRebuilder::noteChange(*rect);
        }
}
