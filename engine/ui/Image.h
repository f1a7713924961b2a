#pragma once

#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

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
//
// A large picture can instead be shown on demand (setPicture): it is decoded
// when the image is first drawn, at the size it is drawn at (see
// PictureCache), and shows the placeholder until then; once the image has been
// off screen for releaseSeconds of unscaled time, it lets go of the picture.
class Image : public Graphic {
public:
    static constexpr double releaseSeconds = 10;

    ~Image() override;

    // What is drawn: the sprite set, or for a picture on demand, the picture
    // or its placeholder.
    const std::shared_ptr<const Sprite>& sprite() const { return m_sprite; }
    void setSprite(std::shared_ptr<const Sprite> sprite);

    // Shows the picture at this resource path on demand; empty when the image shows a sprite.
    const std::string& picture() const { return m_picture; }
    const std::shared_ptr<const Sprite>& placeholder() const { return m_placeholder; }
    void setPicture(std::string path, std::shared_ptr<const Sprite> placeholder);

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
    void releaseDrawData() override;
    // Lets go of the pictures of images culled for releaseSeconds, although
    // the drawing walk no longer visits them. The walk calls it once per build.
    static void releaseLongOffScreen();

private:
    void updatePicture(const DrawContext& context);

    void populateSliced(DrawContext& context, const Rect& rect);
    void populateFilled(DrawContext& context, const Rect& rect);

    std::shared_ptr<const Sprite> m_sprite;
    std::string m_picture;
    std::shared_ptr<const Sprite> m_placeholder;
    // The unscaled time at which the image was first culled since it was last drawn; below 0 while drawn.
    double m_culledSince = -1;
    bool m_waitsForRelease = false;
    // The size the shown picture was asked for at.
    int m_decodedWidth = 0;
    int m_decodedHeight = 0;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    FillOrigin m_fillOrigin = FillOrigin::Start;
    float m_fillAmount = 1;
};
