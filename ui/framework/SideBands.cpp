/*
 * Each frame, sizes and colours the two bands from the canvas margin and the combined window dim.
 * It writes only values that differ and records in m_changed whether it wrote any, which is what
 * asks for one more frame.
 */
#include "ui/framework/SideBands.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/WindowDim.h"

VELNOR_COMPONENT(SideBands, field("left", &SideBands::left), field("right", &SideBands::right));

void SideBands::LateUpdate() {
    const Canvas* canvas = Canvas::of(node());
    if (!canvas)
        return;
    // A band reaches from the column's edge to the window's; one unit more
    // leaves no seam where the edge falls between pixels.
    const float width = canvas->left() + 1;
    const Color dim = WindowDim::combined();
    m_changed = false;
    for (Image* band : {left.get(), right.get()}) {
        if (!band)
            continue;
        // The extra unit makes 1 the width of no margin: a margin of 40 gives 41 and shows the
        // band, a margin of 0 gives 1 and hides it.
        const bool shown = width > 1 && dim.a > 0;
        if (band->enabled() != shown) {
            band->setEnabled(shown);
            m_changed = true;
        }
        if (!shown)
            continue;
        RectTransform* rect = RectTransform::of(band->node());
        if (rect->sizeDelta().x != width) {
            rect->setSizeWithCurrentAnchors(Axis::Horizontal, width);
            m_changed = true;
        }
        if (band->color() != dim) {
            band->setColor(dim);
            m_changed = true;
        }
    }
}
