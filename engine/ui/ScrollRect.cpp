/*
 * Moves a content rectangle behind a view in answer to drags, wheel steps and code, and lets it
 * glide or spring back afterwards. updateBounds measures both rectangles in the view's local
 * space, and calculateOffset derives from those bounds how far a proposed move would leave a gap,
 * so the bounds must be fresh before it is asked. The pointer handlers place the content at once;
 * LateUpdate then applies spring and inertia, samples the speed of a running drag, and reports any
 * movement since the last frame through onValueChanged.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/PointerEvent.h"

#include <cmath>
#include <limits>

VELNOR_ENUM_NAMES(MovementType, {"Unrestricted", MovementType::Unrestricted},
                  {"Elastic", MovementType::Elastic}, {"Clamped", MovementType::Clamped});
VELNOR_COMPONENT(ScrollRect, field("content", &ScrollRect::contentRef, &ScrollRect::setContent),
                 field("viewport", &ScrollRect::viewportRef, &ScrollRect::setViewport),
                 field("horizontal", &ScrollRect::horizontal, &ScrollRect::setHorizontal),
                 field("vertical", &ScrollRect::vertical, &ScrollRect::setVertical),
                 field("movementType", &ScrollRect::movementType, &ScrollRect::setMovementType),
                 field("elasticity", &ScrollRect::elasticity, &ScrollRect::setElasticity),
                 field("inertia", &ScrollRect::inertia, &ScrollRect::setInertia),
                 field("decelerationRate", &ScrollRect::decelerationRate, &ScrollRect::setDecelerationRate),
                 field("scrollSensitivity", &ScrollRect::scrollSensitivity,
                       &ScrollRect::setScrollSensitivity),
                 event("onValueChanged", &ScrollRect::onValueChanged));

namespace {

// How far content pulled `overStretch` units past its bounds shows: less and
// less the further it is pulled, never more than the view's size.
float rubberDelta(float overStretch, float viewSize) {
    // Guards the division below. For a view of 100 units, a pull of 100 shows as (1 - 1 / 1.55) *
    // 100, about 35.5 units.
    if (viewSize <= 0)
        return 0;
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
           (overStretch < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` (the usual smooth-damp
// approximation); updates `velocity`.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // The floor keeps omega finite when the smoothing time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0) == (output > target)) {
        output = target;
        // Without this the leftover speed would carry the content past the target on the next
        // frame.
        velocity = 0;
    }
    return output;
}

} // namespace

bool ScrollRect::canScroll() const {
    return isActiveAndEnabled() && m_content;
}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* viewport = m_viewport.get())
        return viewport;
    return RectTransform::of(node());
}

void ScrollRect::OnEnable() {
    m_velocity = Vec2::zero();
    m_dragging = false;
    if (m_content) {
        updateBounds();
        // Takes the present state as the baseline, so the first LateUpdate does not report a move
        // that happened while disabled.
        updatePrevious();
    }
}

void ScrollRect::OnDisable() {
    // Drag events that still arrive after this are ignored until a new drag begins.
    m_dragging = false;
    m_scrolling = false;
    m_velocity = Vec2::zero();
}

// The content is treated as at least as large as the view, growing away from
// its pivot, so that short content rests where its pivot puts it.
void ScrollRect::updateBounds() {
    RectTransform* view = viewRect();
    RectTransform* content = m_content.get();
    if (!view || !content)
        return;
    const Rect viewLocal = view->rect();
    m_viewBounds = {viewLocal.min(), viewLocal.max()};

    // Going through world space takes in the content's scale and rotation and any nodes between it
    // and the view; the result is the box around the turned corners.
    const auto corners = content->worldCorners();
    Vec2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    // lowest() is needed here: min() is the smallest positive float and would stop the maximum
    // from ever being negative.
    Vec2 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const Vec2& corner : corners) {
        const Vec2 local = view->worldToLocal(corner);
        min = {std::min(min.x, local.x), std::min(min.y, local.y)};
        max = {std::max(max.x, local.x), std::max(max.y, local.y)};
    }
    Vec2 size = max - min;
    Vec2 center = (min + max) * 0.5f;
    const Vec2 viewSize = m_viewBounds.size();
    const Vec2 pivot = content->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = viewSize[axis] - size[axis];
        if (excess > 0) {
            // Keeps the pivot's edge in place while the box grows. With a view 100 high, content
            // 40 high and a pivot at the top (1), the excess is 60 and the centre drops by 30, so
            // the top stays where it was and the extra space goes below.
            center[axis] -= excess * (pivot[axis] - 0.5f);
            size[axis] = viewSize[axis];
        }
    }
    m_contentBounds = {center - size * 0.5f, center + size * 0.5f};
}

// The move that would bring the content, shifted by `delta`, back inside its
// bounds on the axes that scroll. Vertically the top edge wins, horizontally
// the left one.
Vec2 ScrollRect::calculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (m_movementType == MovementType::Unrestricted)
        return offset;
    // The bounds belong to the content's current position, so `delta` has to be measured from
    // there too.
    const Vec2 min = m_contentBounds.min + delta;
    const Vec2 max = m_contentBounds.max + delta;
    if (m_horizontal) {
        // A negative minOffset is a gap at the left, a positive maxOffset one at the right. With a
        // view of 0 to 100 and content of 0 to 300, a delta of 20 gives -20, and a delta of -250
        // gives 50. The small tolerance keeps rounding from counting as a gap.
        const float minOffset = m_viewBounds.min.x - min.x;
        const float maxOffset = m_viewBounds.max.x - max.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (m_vertical) {
        const float minOffset = m_viewBounds.min.y - min.y;
        const float maxOffset = m_viewBounds.max.y - max.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::setContentPosition(Vec2 position) {
    RectTransform* content = m_content.get();
    if (!content)
        return;
    const Vec2 current = content->anchoredPosition();
    // An axis that does not scroll keeps its present value, so callers may pass a full position
    // without checking.
    if (!m_horizontal)
        position.x = current.x;
    if (!m_vertical)
        position.y = current.y;
    if (position == current)
        return;
    content->setAnchoredPosition(position);
    updateBounds();
}

void ScrollRect::stopMovement() {
    m_velocity = Vec2::zero();
    // A drag in progress takes a new starting point at its next event; otherwise it would put the
    // content back where the old start and the pointer place it.
    m_restartDrag = m_dragging;
}

void ScrollRect::shiftContent(Vec2 delta) {
    RectTransform* content = m_content.get();
    if (!content)
        return;
    if (!m_horizontal)
        delta.x = 0;
    if (!m_vertical)
        delta.y = 0;
    if (delta == Vec2::zero())
        return;
    content->setAnchoredPosition(content->anchoredPosition() + delta);
    // The drag's start and the previous position move along, so a running drag continues without a
    // jump and LateUpdate does not read the shift as speed. The previous bounds are left alone, so
    // the move can still be reported.
    m_contentStartPosition += delta;
    m_prevPosition += delta;
    updateBounds();
}

void ScrollRect::onInitializePotentialDrag(PointerEvent& event) {
    if (event.button != PointerButton::Left)
        return;
    // A press halts gliding content before any drag begins; the elastic spring in LateUpdate can
    // still pull it back.
    m_velocity = Vec2::zero();
}

void ScrollRect::onBeginDrag(PointerEvent& event) {
    if (event.button != PointerButton::Left || !canScroll())
        return;
    updateBounds();
    m_pointerStartLocal = HitTest::screenToLocal(*viewRect(), event.position);
    m_contentStartPosition = m_content->anchoredPosition();
    m_dragging = true;
    m_restartDrag = false;
    onUserMove();
}

void ScrollRect::onDrag(PointerEvent& event) {
    if (!m_dragging || event.button != PointerButton::Left || !canScroll())
        return;
    const Vec2 pointer = HitTest::screenToLocal(*viewRect(), event.position);
    if (m_restartDrag) {
        m_restartDrag = false;
        m_pointerStartLocal = pointer;
        m_contentStartPosition = m_content->anchoredPosition();
    }
    updateBounds();
    // Computed from the drag's start rather than added up event by event, so a pointer that
    // returns to an earlier point brings the content back to the same place, even after hitting an
    // edge.
    Vec2 position = m_contentStartPosition + (pointer - m_pointerStartLocal);
    const Vec2 offset = calculateOffset(position - m_content->anchoredPosition());
    position += offset;
    // At this point the position is exactly at the edge. Elastic movement gives part of the pull
    // back: an offset of -100 in a view of 100 leaves the content about 35.5 units past it.
    if (m_movementType == MovementType::Elastic) {
        const Vec2 viewSize = m_viewBounds.size();
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0)
                position[axis] -= rubberDelta(offset[axis], viewSize[axis]);
    }
    setContentPosition(position);
}

void ScrollRect::onEndDrag(PointerEvent& event) {
    if (event.button != PointerButton::Left)
        return;
    // The velocity is left as it is, so LateUpdate can carry the movement on.
    m_dragging = false;
}

// A wheel step away from the user scrolls towards the start: the content
// moves down. A view that scrolls on one axis only takes either wheel axis.
void ScrollRect::onScroll(PointerEvent& event) {
    if (!canScroll())
        return;
    onUserMove();
    updateBounds();
    Vec2 delta{event.scrollDelta.x, -event.scrollDelta.y};
    if (m_vertical && !m_horizontal) {
        // The stronger wheel axis wins: a delta of (3, -1) on a vertical view becomes (0, 3).
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    }
    if (m_horizontal && !m_vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    // Lasts until the end of the next LateUpdate and triples the spring's smoothing time
    // meanwhile, so that the spring resists wheel steps less.
    if (event.isScrolling())
        m_scrolling = true;
    // Only clamped movement is held at the edge here; elastic content may pass it and is drawn
    // back by LateUpdate.
    Vec2 position = m_content->anchoredPosition() + delta * m_scrollSensitivity;
    if (m_movementType == MovementType::Clamped)
        position += calculateOffset(position - m_content->anchoredPosition());
    setContentPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* content = m_content.get();
    if (!content)
        return;
    // Layout or other code may have moved or resized either rectangle since the last measurement.
    updateBounds();
    const float deltaTime = static_cast<float>(Time::unscaledDeltaTime());
    Vec2 offset = calculateOffset(Vec2::zero());
    // A zero step would divide by zero in the speed below, though changes are still reported.
    if (deltaTime > 0) {
        if (!m_dragging && (offset != Vec2::zero() || m_velocity != Vec2::zero())) {
            Vec2 position = content->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                if (m_movementType == MovementType::Elastic && offset[axis] != 0) {
                    // The spring starts from the current velocity, so a fling that runs past the
                    // edge slows and turns back smoothly.
                    float speed = m_velocity[axis];
                    const float smoothTime = m_scrolling ? m_elasticity * 3 : m_elasticity;
                    position[axis] = smoothDamp(position[axis], position[axis] + offset[axis], speed,
                                                smoothTime, deltaTime);
                    if (std::fabs(speed) < 1)
                        speed = 0;
                    m_velocity[axis] = speed;
                } else if (m_inertia) {
                    // The power makes the slowdown independent of frame rate. With a rate of 0.25,
                    // a speed of 400 falls to 100 after one second, whether in one step or through
                    // 200 in two half-second steps.
                    m_velocity[axis] *= std::pow(m_decelerationRate, deltaTime);
                    // The decay alone never reaches zero; below one unit per second the axis is
                    // stopped so the movement can end.
                    if (std::fabs(m_velocity[axis]) < 1)
                        m_velocity[axis] = 0;
                    position[axis] += m_velocity[axis] * deltaTime;
                } else {
                    m_velocity[axis] = 0;
                }
            }
            if (m_movementType == MovementType::Clamped) {
                // Measured from the position still in place, because the bounds have not been
                // updated for the new one yet.
                offset = calculateOffset(position - content->anchoredPosition());
                position += offset;
            }
            setContentPosition(position);
        }
        // A drag that code cut short has not moved since; the jump is no speed.
        if (m_dragging && m_inertia && !m_restartDrag) {
            // Blends in the latest speed to even out jitter. A move of 10 units in 0.02 seconds is
            // a speed of 500, weighted 0.2, so a velocity of 0 becomes 100; frames of 0.1 seconds
            // or longer replace it entirely.
            const Vec2 newVelocity = (content->anchoredPosition() - m_prevPosition) / deltaTime;
            m_velocity = Vec2::lerp(m_velocity, newVelocity, std::min(1.0f, deltaTime * 10));
        }
    }
    m_moved = m_viewBounds != m_prevViewBounds || m_contentBounds != m_prevContentBounds ||
              content->anchoredPosition() != m_prevPosition;
    if (m_moved) {
        // Stored before the listeners run, so a move made by one of them shows up as a difference
        // in the next LateUpdate.
        updatePrevious();
        onValueChanged.invoke(normalizedPosition());
    }
    m_scrolling = false;
}

void ScrollRect::updatePrevious() {
    m_prevPosition = m_content ? m_content->anchoredPosition() : Vec2::zero();
    m_prevViewBounds = m_viewBounds;
    m_prevContentBounds = m_contentBounds;
}

float ScrollRect::normalizedOn(int axis) {
    updateBounds();
    const float contentSize = m_contentBounds.size()[axis];
    const float viewSize = m_viewBounds.size()[axis];
    // With nothing hidden the division below has no meaning, so the answer is one end or the
    // other. updateBounds has already grown short content to the view's size, which brings it
    // here.
    if (contentSize <= viewSize + 0.001f)
        return m_viewBounds.min[axis] > m_contentBounds.min[axis] ? 1.0f : 0.0f;
    // With a view of 0 to 100 and content of -50 to 250, this is 50 / 200, or 0.25; 0 means the
    // left or bottom edges meet.
    return (m_viewBounds.min[axis] - m_contentBounds.min[axis]) / (contentSize - viewSize);
}

void ScrollRect::setNormalizedOn(int axis, float value) {
    RectTransform* content = m_content.get();
    if (!content)
        return;
    updateBounds();
    const float hidden = m_contentBounds.size()[axis] - m_viewBounds.size()[axis];
    // The inverse of normalizedOn: 0.25 of 200 hidden units puts the content's lower edge at -50.
    // The value is not limited, so 1.5 goes past the end, and when nothing is hidden every value
    // gives the view's own edge.
    const float contentMin = m_viewBounds.min[axis] - value * hidden;
    // The content's pivot moves with its bounds.
    Vec2 position = content->anchoredPosition();
    const float target = position[axis] + contentMin - m_contentBounds.min[axis];
    // A target this close counts as reached, and the velocity is then left running.
    if (std::fabs(position[axis] - target) <= 0.01f)
        return;
    position[axis] = target;
    // Set directly rather than through setContentPosition, so code can also place the content on
    // an axis the user cannot scroll.
    content->setAnchoredPosition(position);
    m_velocity[axis] = 0;
    updateBounds();
}

Vec2 ScrollRect::normalizedPosition() {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

void ScrollRect::setNormalizedPosition(Vec2 position) {
    // Each call measures the bounds afresh and stops the velocity of its own axis only.
    setNormalizedOn(0, position.x);
    setNormalizedOn(1, position.y);
}

float ScrollRect::horizontalNormalizedPosition() {
    return normalizedOn(0);
}

void ScrollRect::setHorizontalNormalizedPosition(float position) {
    setNormalizedOn(0, position);
}

float ScrollRect::verticalNormalizedPosition() {
    return normalizedOn(1);
}

void ScrollRect::setVerticalNormalizedPosition(float position) {
    setNormalizedOn(1, position);
}
