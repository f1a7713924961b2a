#include "ui/widgets/WindowDim.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <algorithm>

VELNOR_COMPONENT(WindowDim);

namespace {

std::vector<Ref<WindowDim>>& registry() {
    static std::vector<Ref<WindowDim>> dims;
    return dims;
}

} // namespace

std::vector<const WindowDim*> WindowDim::shown() {
    std::vector<const WindowDim*> out;
    for (const Ref<WindowDim>& dim : registry())
        if (const WindowDim* live = dim.get())
            out.push_back(live);
    return out;
}

Color WindowDim::combined() {
    // Each dim over what the earlier ones gave: alpha compositing, "over".
    Color result{0, 0, 0, 0};
    for (const WindowDim* dim : shown()) {
        const Color top = dim->drawnColor();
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
    registry().emplace_back(this);
}

void WindowDim::OnDisable() {
    std::erase_if(registry(), [this](const Ref<WindowDim>& dim) { return !dim || dim.get() == this; });
}
