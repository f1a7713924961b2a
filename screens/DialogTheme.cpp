/*
 * Holds one fixed palette per reader theme and paints it onto the dialog's nodes, which are found
 * by their paths under the window node.
 */
#include "screens/DialogTheme.h"

#include "economy/CToolsUtil.h"
#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"
#include "screens/ReaderTheme.h"

namespace {

// Values follow the struct's field order: panel, close circle, close cross, title, body, balance.
constexpr DialogTheme kWhite{0xFFFFFF, 0xEEEEF0, 0x4A4C50, 0x1B1B22, 0x4A4C50, 0x1B1B22};
constexpr DialogTheme kYellow{0xFDF6E3, 0xF0E6CC, 0x4D473B, 0x2A2418, 0x4D473B, 0x2A2418};
constexpr DialogTheme kBlack{0x1F1F29, 0x2A2A36, 0xA9ABB0, 0xF1F1F3, 0xA9ABB0, 0xE6E7E9};

// A path that is absent, or a node without a Graphic, is skipped, so dialogs lacking some of these
// parts can share apply().
void paint(Node& dialog, const char* path, uint32_t rgb) {
    if (Node* node = dialog.find(path))
        if (Graphic* graphic = node->getComponent<Graphic>())
            graphic->setColor(CToolsUtil::parseColorWithoutAlpha(rgb));
}

} // namespace

const DialogTheme& DialogTheme::of(ThemeColor theme) {
    return pickForTheme(theme, kWhite, kYellow, kBlack);
}

void DialogTheme::apply(Node& dialog) const {
    paint(dialog, "Panel", panel);
    paint(dialog, "Panel/btn_close/Icon", closeCircle);
    paint(dialog, "Panel/btn_close/Icon/Cross", closeCross);
    paint(dialog, "Panel/Title", title);
    paint(dialog, "Panel/Body", body);
    // Price has no colour of its own and follows the title.
    paint(dialog, "Panel/Price", title);
    paint(dialog, "Panel/Balance/Label", body);
    paint(dialog, "Panel/Balance/Icon", body);
    paint(dialog, "Panel/Balance/balance_text", balance);
}
