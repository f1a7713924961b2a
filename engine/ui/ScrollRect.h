#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Hook.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

enum class MovementType {
    // The content moves freely.
    Unrestricted,
    // The content can be pulled past its bounds and springs back.
    Elastic,
    // The content stops at its bounds.
    Clamped,
};

// A view that scrolls its content (a child of the viewport, usually under a
// RectMask) vertically and/or horizontally: by dragging, with inertia that
// decelerates after release, by the wheel, or by code through the position or
// the velocity. Positions are the content's anchored position; velocities are
// in the same units per second.
//
// Inertia and the spring back from the bounds are applied in LateUpdate,
// where every change of the content position, from the user, inertia or code,
// is announced once per frame through onValueChanged with the normalized
// position (0..1 per axis; 1 is the top and 0 the left).
//
// The drag handlers are public so that components that route drags can hand
// a drag to a scroll view of their choosing.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Hook<Vec2> onValueChanged;
    // The user starts a drag or turns the wheel over the view, before the content moves.
    Hook<> onUserMove;

    RectTransform* content() const { return m_content.get(); }
    void setContent(Ref<RectTransform> content) { m_content = std::move(content); }
    // The rectangle the content is seen through; the scroll view's own when unset.
    RectTransform* viewport() const { return m_viewport.get(); }
    void setViewport(Ref<RectTransform> viewport) { m_viewport = std::move(viewport); }
    // Getters of the references, for templates.
    Ref<RectTransform> contentRef() const { return m_content; }
    Ref<RectTransform> viewportRef() const { return m_viewport; }

    bool horizontal() const { return m_horizontal; }
    void setHorizontal(bool horizontal) { m_horizontal = horizontal; }
    bool vertical() const { return m_vertical; }
    void setVertical(bool vertical) { m_vertical = vertical; }
    MovementType movementType() const { return m_movementType; }
    void setMovementType(MovementType type) { m_movementType = type; }
    // Seconds the spring back takes, roughly.
    float elasticity() const { return m_elasticity; }
    void setElasticity(float elasticity) { m_elasticity = elasticity; }
    bool inertia() const { return m_inertia; }
    void setInertia(bool inertia) { m_inertia = inertia; }
    // The fraction of the velocity left after one second of gliding.
    float decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(float rate) { m_decelerationRate = rate; }
    // Units the content moves per wheel step.
    float scrollSensitivity() const { return m_scrollSensitivity; }
    void setScrollSensitivity(float sensitivity) { m_scrollSensitivity = sensitivity; }

    Vec2 velocity() const { return m_velocity; }
    void setVelocity(Vec2 velocity) { m_velocity = velocity; }
    bool isDragging() const { return m_dragging; }

    Vec2 normalizedPosition();
    void setNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition();
    void setHorizontalNormalizedPosition(float position);
    float verticalNormalizedPosition();
    void setVerticalNormalizedPosition(float position);
    // The content's anchored position, on the axes the view scrolls.
    void setContentPosition(Vec2 position);
    // Ends a glide, and carries a drag under way on from where the content is
    // now: code that puts the content somewhere mid-drag is not undone by the
    // next pointer move.
    void stopMovement();
    // Moves the content by `delta` together with a drag under way, without
    // counting it as motion: for content that grew or shrank above what the
    // view shows, which a glide or a drag carries on through unchanged.
    void shiftContent(Vec2 delta);

    void onInitializePotentialDrag(PointerEvent& event) override;
    void onBeginDrag(PointerEvent& event) override;
    void onDrag(PointerEvent& event) override;
    void onEndDrag(PointerEvent& event) override;
    void onScroll(PointerEvent& event) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // While dragged, gliding or springing back.
    bool needsNextFrame() const override { return m_dragging || m_velocity != Vec2::zero() || m_moved; }

private:
    // Axis-aligned bounds in the viewport's local space.
    struct Bounds {
        Vec2 min;
        Vec2 max;
        Vec2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };

    bool canScroll() const;
    RectTransform* viewRect() const;
    void updateBounds();
    Vec2 calculateOffset(Vec2 delta) const;
    float normalizedOn(int axis);
    void setNormalizedOn(int axis, float value);
    void updatePrevious();

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 150;

    Vec2 m_velocity;
    bool m_dragging = false;
    // The next drag event starts the drag again from the content's position.
    bool m_restartDrag = false;
    bool m_scrolling = false;
    // The content moved or the bounds changed in the last LateUpdate.
    bool m_moved = false;
    Vec2 m_pointerStartLocal;
    Vec2 m_contentStartPosition;
    Bounds m_viewBounds;
    Bounds m_contentBounds;
    Bounds m_prevViewBounds;
    Bounds m_prevContentBounds;
    Vec2 m_prevPosition;
};
