#pragma once

#include "engine/ui/Graphic.h"

#include <memory>

class Sprite;

// Simple: the sprite stretched over the rectangle. Sliced: nine-slice, the
// corners at their natural size and the edges and centre stretched. Filled:
// a part of the sprite, from one edge, by fillAmount.
enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };
// The edge a fill grows from: left or bottom (Start), right or top (End).
enum class FillOrigin { Start, End };

// A sprite from an atlas, tinted by the colour; without a sprite, a rectangle
// of the colour.
class Image : public Graphic {
public:
    const std::shared_ptr<const Sprite>& sprite() const { return m_sprite; }
    void setSprite(std::shared_ptr<const Sprite> sprite);

    ImageType type() const { return m_type; }
    void setType(ImageType type);
    FillMethod fillMethod() const { return m_fillMethod; }
    void setFillMethod(FillMethod method);
    FillOrigin fillOrigin() const { return m_fillOrigin; }
    void setFillOrigin(FillOrigin origin);
    // 0 to 1; values outside are clamped.
    float fillAmount() const { return m_fillAmount; }
    void setFillAmount(float amount);

    // The sprite's size in UI units (one unit per sprite pixel); 0 without a sprite.
    float preferredWidth() const;
    float preferredHeight() const;
    // Sizes the rectangle to the sprite, keeping the anchors.
    void setNativeSize();

    bool drawsNothing() const override { return color().a <= 0 && !material(); }
    void populate(DrawContext& context) override;

private:
    void populateSliced(DrawContext& context, const Rect& rect);
    void populateFilled(DrawContext& context, const Rect& rect);

    std::shared_ptr<const Sprite> m_sprite;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    FillOrigin m_fillOrigin = FillOrigin::Start;
    float m_fillAmount = 1;
};
