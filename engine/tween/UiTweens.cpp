/*
 * Builds tweens that move, scale, fade and recolour UI components through their getters and
 * setters. The public methods pick a property and pass its accessors down, for rectangles through
 * vectorTween or axisTween, to propertyTween, which checks for null, wraps the accessors and binds
 * the tween to the component. Single axis tweens and the graphic fade read the current value again
 * at each step and change one part of it; the others replace the whole value.
 */
#include "engine/tween/UiTweens.h"

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace {

// A tween of one property of `component`, read with `get(component)` and
// written with `set(component, value)`, bound to the component.
template <class C, class T, class Get, class Set>
Tweener propertyTween(C* component, const char* property, Get get, Set set, T end, double duration) {
    // A default handle refers to nothing, so settings chained on it do nothing and callers can
    // chain without a null check.
    if (!component) {
        Debug::LogError(std::string("Cannot tween the ") + property + " of a missing component");
        return {};
    }
    // A caller may replace the binding with its own setTarget() call, and the tween can then
    // outlive the component. This reference covers that case: a read gives a default value and a
    // write is skipped.
    Ref<C> ref(component);
    return Tweens::to([ref, get] { return ref ? get(*ref) : T{}; },
                      [ref, set](T value) {
                          if (C* target = ref.get())
                              set(*target, value);
                      },
                      end, duration)
        .setTarget(component);
}

using VectorGetter = Vec2 (RectTransform::*)() const;
using VectorSetter = void (RectTransform::*)(Vec2);

Tweener vectorTween(RectTransform* rect, const char* property, VectorGetter get, VectorSetter set, Vec2 end,
                    double duration) {
    return propertyTween(
        rect, property, [get](RectTransform& r) { return (r.*get)(); },
        [set](RectTransform& r, Vec2 value) { (r.*set)(value); }, end, duration);
}

// Axis 0 is x, 1 is y.
Tweener axisTween(RectTransform* rect, const char* property, VectorGetter get, VectorSetter set, int axis,
                  float end, double duration) {
    return propertyTween(
        rect, property, [get, axis](RectTransform& r) { return (r.*get)()[axis]; },
        [get, set, axis](RectTransform& r, float value) {
            // The other axis keeps what it holds now, so tweens of x and y can run together. If
            // this one sets x to 30 while another has brought y to 12, it writes (30, 12).
            Vec2 vector = (r.*get)();
            vector[axis] = value;
            (r.*set)(vector);
        },
        end, duration);
}

} // namespace

// Writes both axes, so beside anchorPosX or anchorPosY on the same rectangle, the tween advanced
// last in a tick wins.
Tweener UiTweens::anchorPos(RectTransform* rect, Vec2 end, double duration) {
    return vectorTween(rect, "anchored position", &RectTransform::anchoredPosition,
                       &RectTransform::setAnchoredPosition, end, duration);
}

Tweener UiTweens::anchorPosX(RectTransform* rect, float end, double duration) {
    return axisTween(rect, "anchored position", &RectTransform::anchoredPosition,
                     &RectTransform::setAnchoredPosition, 0, end, duration);
}

Tweener UiTweens::anchorPosY(RectTransform* rect, float end, double duration) {
    return axisTween(rect, "anchored position", &RectTransform::anchoredPosition,
                     &RectTransform::setAnchoredPosition, 1, end, duration);
}

Tweener UiTweens::localMove(RectTransform* rect, Vec2 end, double duration) {
    return vectorTween(rect, "local position", &RectTransform::localPosition,
                       &RectTransform::setLocalPosition, end, duration);
}

Tweener UiTweens::localMoveX(RectTransform* rect, float end, double duration) {
    return axisTween(rect, "local position", &RectTransform::localPosition, &RectTransform::setLocalPosition,
                     0, end, duration);
}

Tweener UiTweens::localMoveY(RectTransform* rect, float end, double duration) {
    return axisTween(rect, "local position", &RectTransform::localPosition, &RectTransform::setLocalPosition,
                     1, end, duration);
}

Tweener UiTweens::move(RectTransform* rect, Vec2 worldEnd, double duration) {
    return vectorTween(rect, "world position", &RectTransform::worldPosition,
                       &RectTransform::setWorldPosition, worldEnd, duration);
}

Tweener UiTweens::scale(RectTransform* rect, Vec2 end, double duration) {
    return vectorTween(rect, "local scale", &RectTransform::localScale, &RectTransform::setLocalScale, end,
                       duration);
}

// Each axis moves from its own start: from (1, 2) to 1.5, a progress of 0.5 gives (1.25, 1.75).
Tweener UiTweens::scale(RectTransform* rect, float uniformEnd, double duration) {
    return scale(rect, Vec2{uniformEnd, uniformEnd}, duration);
}

// With snapping on, the alpha is rounded to whole units, so 0.4 is set as 0 and 0.6 as 1.
Tweener UiTweens::fade(CanvasGroup* group, float alpha, double duration) {
    return propertyTween(
        group, "group alpha", [](CanvasGroup& g) { return g.alpha(); },
        [](CanvasGroup& g, float value) { g.setAlpha(value); }, alpha, duration);
}

Tweener UiTweens::fade(Graphic* graphic, float alpha, double duration) {
    return propertyTween(
        graphic, "colour alpha", [](Graphic& g) { return g.color().a; },
        [](Graphic& g, float value) { g.setColor(g.color().withAlpha(value)); }, alpha, duration);
}

// Alpha moves along with the other channels, so `end` must carry the alpha wanted at the end. A
// fade of the same graphic running at once writes that channel too.
Tweener UiTweens::color(Graphic* graphic, const Color& end, double duration) {
    return propertyTween(
        graphic, "colour", [](Graphic& g) { return g.color(); },
        [](Graphic& g, Color value) { g.setColor(value); }, end, duration);
}
