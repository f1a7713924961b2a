/*
 * Keeps the enabled dims in a shared list, in the order they were enabled, and blends them into
 * one colour on request. OnEnable and OnDisable maintain the list; combined walks it and skips
 * dead references.
 */
#include "ui/widgets/WindowDim.h"

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <vector>

VELNOR_COMPONENT(WindowDim);

namespace {

std::vector<Ref<WindowDim>>& registry() {
    static std::vector<Ref<WindowDim>> dims;
    return dims;
}

} // namespace

Color WindowDim::combined() {
    // Each dim over what the earlier ones gave: alpha compositing, "over".
    Color result{0, 0, 0, 0};
    for (const Ref<WindowDim>& dim : registry()) {
        const WindowDim* live = dim.get();
        if (!live)
            continue;
        const Color top = live->drawnColor();
        // Two black dims of alpha 0.5 give 0.5 + 0.5 * (1 - 0.5) = 0.75. A total of zero is
        // skipped because mix divides by it.
        const float alpha = top.a + result.a * (1 - top.a);
        if (alpha <= 0)
            continue;
        const auto mix = [&](float t, float b) { return (t * top.a + b * result.a * (1 - top.a)) / alpha; };
        result = {mix(top.r, result.r), mix(top.g, result.g), mix(top.b, result.b), alpha};
    }
    return result;
}

Color WindowDim::drawnColor() const {
    const Image* image = node()->getComponent<Image>();
    if (!image || !image->enabled())
        return {0, 0, 0, 0};
    const Color color = image->color();
    return color.withAlpha(color.a * CanvasGroup::groupAlpha(node()));
}

void WindowDim::OnEnable() {
    // Dims of a torn-down scene are gone without being disabled.
    std::erase_if(registry(), [](const Ref<WindowDim>& dim) { return !dim; });
    // Added at the end, so a dim that is enabled again is blended over the others.
    registry().emplace_back(this);
}

void WindowDim::OnDisable() {
    std::erase_if(registry(), [this](const Ref<WindowDim>& dim) { return !dim || dim.get() == this; });
}
