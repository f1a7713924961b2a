#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Geometry.h"

class CanvasGroup;
class Graphic;
class RectTransform;

// Tweens of UI nodes: moves, scales and fades. Each is bound to the component
// it moves, so it stops when that component or its node is destroyed, and
// Tweens::kill(component or node) stops it. Every tween starts from the value
// the component has when the tween starts. A null component gives an error
// line and a handle to nothing.
class UiTweens {
public:
    static Tweener anchorPos(RectTransform* rect, Vec2 end, double duration);
    // One axis only, so that another tween or code may move the other one.
    static Tweener anchorPosX(RectTransform* rect, float end, double duration);
    static Tweener anchorPosY(RectTransform* rect, float end, double duration);

    static Tweener localMove(RectTransform* rect, Vec2 end, double duration);
    static Tweener localMoveX(RectTransform* rect, float end, double duration);
    static Tweener localMoveY(RectTransform* rect, float end, double duration);

    // Moves the pivot to a point in world space (canvas units), in a straight
    // line there, whatever the parent does meanwhile.
    static Tweener move(RectTransform* rect, Vec2 worldEnd, double duration);

    static Tweener scale(RectTransform* rect, Vec2 end, double duration);
    static Tweener scale(RectTransform* rect, float uniformEnd, double duration);

    static Tweener fade(CanvasGroup* group, float alpha, double duration);
    // The colour's alpha only; red, green and blue stay as they are.
    static Tweener fade(Graphic* graphic, float alpha, double duration);
    static Tweener color(Graphic* graphic, const Color& end, double duration);
};
