/*
 * Measures the title, flows the chips under it and sets the header's height from the result. The
 * sheet is laid out twice: first to get real widths to measure with, then to apply the new height.
 */
#include "screens/DetailHeader.h"

#include "core/CoverKit.h"
#include "engine/core/Node.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/FlowPlacement.h"

#include <algorithm>

namespace DetailHeader {

void arrange(const CoverKit& panel) {
    const Text* title = panel.bookName.get();
    RectTransform* group = panel.category_group ? RectTransform::of(panel.category_group.get()) : nullptr;
    Node* header = group ? group->node()->parent() : nullptr;
    auto* size = header ? header->getComponent<LayoutElement>() : nullptr;
    if (!title || !size)
        return;
    RectTransform* sheet = RectTransform::of(header->parent());
    // The chips' room is known once the sheet has its width.
    LayoutRebuilder::forceRebuild(sheet, HiddenNodes::Include);
    const RectTransform* titleRect = RectTransform::of(title->node());
    // The preferred height may exceed the title's box; only the part inside the box pushes the
    // chips down.
    const float lines = std::min(title->preferredHeight(), titleRect->size().y);
    const float chipsTop = titleRect->anchoredPosition().y - lines - chipsBelowTitle;
    group->setAnchoredPosition({group->anchoredPosition().x, chipsTop});
    const float chipsHeight = flowChildren(*group, chipSpacing, chipLineSpacing);
    const float play = panel.btn_play ? RectTransform::of(panel.btn_play.get())->size().y : 0;
    const float cover = panel.pic ? RectTransform::of(panel.pic->node())->size().y : 0;
    // Positions run downwards as negative y. A title at -10 with 60 of lines puts the chips at
    // -90; with 50 of chips and an 80 play button the need is 90 + 50 + 28 + 80 = 248.
    const float needed = -chipsTop + chipsHeight + (chipsHeight > 0 ? playBelowChips : 0) + play;
    const float height = std::max(cover, needed);
    size->setMinHeight(height);
    size->setPreferredHeight(height);
    LayoutRebuilder::forceRebuild(sheet, HiddenNodes::Include);
}

} // namespace DetailHeader
