/*
 * Draws a sprite, or a picture loaded on demand, as one quad, a nine-slice or a partial fill.
 * populate() first lets updatePicture() swap in a picture that fits the drawn size, then emits
 * quads from m_sprite. For pictures, m_sprite equal to m_placeholder means that none is held.
 * Culling starts a clock in releaseDrawData() and puts the image on a shared list, which
 * releaseLongOffScreen() goes through to drop pictures that stayed out of sight; drawing resets
 * the clock.
 */
#include "engine/ui/Image.h"

#include "engine/core/Engine.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/PictureCache.h"
#include "engine/res/Sprite.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

VELNOR_ENUM_NAMES(ImageType, {"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced},
                  {"Filled", ImageType::Filled});
VELNOR_ENUM_NAMES(FillMethod, {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical});
VELNOR_ENUM_NAMES(FillOrigin, {"Start", FillOrigin::Start}, {"End", FillOrigin::End});
VELNOR_COMPONENT(Image, inherits<Graphic>(), field("sprite", &Image::sprite, &Image::setSprite),
                 field("type", &Image::type, &Image::setType),
                 field("fillMethod", &Image::fillMethod, &Image::setFillMethod),
                 field("fillOrigin", &Image::fillOrigin, &Image::setFillOrigin),
                 field("fillAmount", &Image::fillAmount, &Image::setFillAmount));

namespace {
UvBox spriteUv(const Sprite* sprite) {
    return sprite ? UvBox{sprite->uMin(), sprite->vMin(), sprite->uMax(), sprite->vMax()} : UvBox{};
}

const Texture* spriteTexture(const Sprite* sprite) {
    return sprite ? sprite->texture().get() : nullptr;
}
} // namespace

void Image::setSprite(std::shared_ptr<const Sprite> sprite) {
    // Cleared before the comparison, so that passing the sprite already shown still ends the
    // on-demand mode.
    m_picture.clear();
    m_placeholder.reset();
    if (sprite == m_sprite)
        return;
    m_sprite = std::move(sprite);
    setVerticesDirty();
}

void Image::setPicture(std::string path, std::shared_ptr<const Sprite> placeholder) {
    if (path == m_picture && placeholder == m_placeholder)
        return;
    m_picture = std::move(path);
    m_placeholder = std::move(placeholder);
    // Lets go of the former picture at once. The new one is not asked for here but in
    // updatePicture(), when the drawn size is known.
    m_sprite = m_placeholder;
    setVerticesDirty();
}

namespace {
// Drawn sizes are rounded up to steps of this many pixels, so that a picture
// is not decoded again for every small change of size.
constexpr int kPictureStep = 16;

int pictureSize(float pixels) {
    // At least one pixel, so an empty rectangle still asks for one step: 0 gives 16, and 100.2
    // becomes 101 and then 112.
    const int whole = std::max(1, static_cast<int>(std::ceil(pixels)));
    return (whole + kPictureStep - 1) / kPictureStep * kPictureStep;
}

double now() {
    // Without an engine the time stays at 0, and no culled picture grows old enough to be
    // released.
    return Engine::hasInstance() ? Engine::instance().clock().unscaledTime : 0.0;
}
} // namespace

// Asks for the picture at the size the image is drawn at, and shows it once
// it is decoded. Called while drawing, so the change is not announced again.
void Image::updatePicture(const DrawContext& context) {
    // Ends the culled period. The image may still be on the off-screen list;
    // releaseLongOffScreen() takes it off when it sees the negative time.
    m_culledSince = -1;
    const RectTransform& rect = context.rect();
    const Vec2 scale = rect.lossyScale();
    const float pixelsPerUnit = context.pixelsPerUnit();
    // The absolute value keeps a mirrored rectangle, whose scale is negative, from asking for the
    // smallest size.
    const int width = pictureSize(std::fabs(rect.size().x * scale.x) * pixelsPerUnit);
    const int height = pictureSize(std::fabs(rect.size().y * scale.y) * pixelsPerUnit);
    // A picture decoded for a size up to twice this one serves; a smaller one
    // is shown until the larger is ready.
    const bool decoded = m_sprite && m_sprite != m_placeholder;
    // A picture decoded 128 wide serves widths from 64 to 128. At 144 it is too small, and at 48
    // it is more than twice the need, so both ask again.
    if (decoded && m_decodedWidth >= width && m_decodedHeight >= height && m_decodedWidth <= 2 * width &&
        m_decodedHeight <= 2 * height)
        return;
    // When nothing is found, the shown sprite and its recorded size stay as they are, so the next
    // draw asks again.
    if (auto sprite = PictureCache::find(m_picture, width, height)) {
        m_sprite = std::move(sprite);
        m_decodedWidth = width;
        m_decodedHeight = height;
    }
}

namespace {
// Images that hold a picture while culled. The drawing walk passes over a
// subtree that stays out of sight, so their release is looked at here.
std::vector<Image*>& offScreen() {
    // The list holds plain pointers and owns nothing. An image is on it exactly while its
    // m_waitsForRelease is true, which prevents double entries.
    static std::vector<Image*> images;
    return images;
}
} // namespace

Image::~Image() {
    // The list would otherwise keep a dangling pointer for releaseLongOffScreen() to follow. The
    // flag spares other images the search.
    if (m_waitsForRelease)
        std::erase(offScreen(), this);
}

void Image::releaseDrawData() {
    if (m_picture.empty() || m_sprite == m_placeholder)
        return;
    const double time = now();
    // The first call since the last draw only starts the clock; later ones measure against it. The
    // flag is checked apart from the clock, as an image drawn and culled again may still be
    // listed.
    if (m_culledSince < 0) {
        m_culledSince = time;
        if (!m_waitsForRelease) {
            m_waitsForRelease = true;
            offScreen().push_back(this);
        }
    } else if (time - m_culledSince >= releaseSeconds) {
        // The image stays listed here; releaseLongOffScreen() drops it, finding the placeholder in
        // place.
        m_sprite = m_placeholder;
    }
}

void Image::releaseLongOffScreen() {
    const double time = now();
    // Three cases: an image culled for less than releaseSeconds stays listed; one culled for
    // longer goes back to its placeholder and leaves; one drawn since, or already showing its
    // placeholder, leaves unchanged. The flag is reset on leaving so that a later culling can list
    // it again.
    std::erase_if(offScreen(), [&](Image* image) {
        const bool culled = image->m_culledSince >= 0 && image->m_sprite != image->m_placeholder;
        if (culled && time - image->m_culledSince < releaseSeconds)
            return false;
        if (culled)
            image->m_sprite = image->m_placeholder;
        image->m_waitsForRelease = false;
        return true;
    });
}

void Image::setType(ImageType type) {
    if (type == m_type)
        return;
    m_type = type;
    setVerticesDirty();
}

void Image::setFillMethod(FillMethod method) {
    if (method == m_fillMethod)
        return;
    m_fillMethod = method;
    setVerticesDirty();
}

void Image::setFillOrigin(FillOrigin origin) {
    if (origin == m_fillOrigin)
        return;
    m_fillOrigin = origin;
    setVerticesDirty();
}

void Image::setFillAmount(float amount) {
    // Clamped before the comparison, so 1.5 on a full image counts as no change and causes no
    // redraw.
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == m_fillAmount)
        return;
    m_fillAmount = amount;
    setVerticesDirty();
}

float Image::preferredWidth() const {
    return m_sprite ? static_cast<float>(m_sprite->width()) : 0;
}

float Image::preferredHeight() const {
    return m_sprite ? static_cast<float>(m_sprite->height()) : 0;
}

void Image::setNativeSize() {
    RectTransform* rect = rectTransform();
    if (!rect || !m_sprite)
        return;
    rect->setSizeWithCurrentAnchors(Axis::Horizontal, preferredWidth());
    rect->setSizeWithCurrentAnchors(Axis::Vertical, preferredHeight());
}

void Image::populate(DrawContext& context) {
    // Must come first, as it may replace m_sprite, on which the choice of branch and the texture
    // coordinates below depend.
    if (!m_picture.empty())
        updatePicture(context);
    const Rect rect = context.rect().rect();
    // A sliced image whose sprite is missing or has no border is drawn as a simple one.
    if (m_type == ImageType::Sliced && m_sprite && m_sprite->hasBorder())
        populateSliced(context, rect);
    else if (m_type == ImageType::Filled)
        populateFilled(context, rect);
    else
        context.addRect(spriteTexture(m_sprite.get()), rect, color(), spriteUv(m_sprite.get()));
}

// The corners keep their natural size unless the rectangle is too small for
// two of them side by side, in which case both shrink in proportion.
void Image::populateSliced(DrawContext& context, const Rect& rect) {
    const SpriteBorder& border = m_sprite->border();
    const float textureWidth = static_cast<float>(m_sprite->texture()->width());
    const float textureHeight = static_cast<float>(m_sprite->texture()->height());
    const UvBox uv = spriteUv(m_sprite.get());

    const float horizontalBorders = static_cast<float>(border.left + border.right);
    const float verticalBorders = static_cast<float>(border.bottom + border.top);
    // Borders of 20 and 20 in a rectangle 30 wide give 0.75, so each is drawn 15 wide and the
    // middle column has no width left. The texture coordinates are not shrunk: the whole corner is
    // squeezed in.
    const float shrinkX = horizontalBorders > rect.width ? rect.width / horizontalBorders : 1.0f;
    const float shrinkY = verticalBorders > rect.height ? rect.height / verticalBorders : 1.0f;

    const float xs[4] = {rect.xMin(), rect.xMin() + static_cast<float>(border.left) * shrinkX,
                         rect.xMax() - static_cast<float>(border.right) * shrinkX, rect.xMax()};
    // Borders are in pixels and are divided by the size of the whole texture, not of the sprite,
    // which may cover only a part of it: 12 pixels of a 256 wide texture are 0.046875.
    const float us[4] = {uv.uMin, uv.uMin + static_cast<float>(border.left) / textureWidth,
                         uv.uMax - static_cast<float>(border.right) / textureWidth, uv.uMax};
    // From the top down, as texture rows run.
    const float ys[4] = {rect.yMax(), rect.yMax() - static_cast<float>(border.top) * shrinkY,
                         rect.yMin() + static_cast<float>(border.bottom) * shrinkY, rect.yMin()};
    const float vs[4] = {uv.vMin, uv.vMin + static_cast<float>(border.top) / textureHeight,
                         uv.vMax - static_cast<float>(border.bottom) / textureHeight, uv.vMax};

    const Texture* texture = m_sprite->texture().get();
    const auto plainMiddle = m_sprite->uniformCenter();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // ys falls from top to bottom, so the cell's lower edge is the entry after its upper
            // one.
            const Rect cell = Rect::fromMinMax({xs[column], ys[row + 1]}, {xs[column + 1], ys[row]});
            if (cell.empty())
                continue;
            // A centre of one colour needs no texture: its 0 to 255 channels are scaled to 0 to 1
            // and multiplied by the tint, so 128 under a tint of 0.5 gives about 0.25. A fully
            // transparent centre emits no quad.
            if (row == 1 && column == 1 && plainMiddle) {
                const Color tint = color();
                const auto& [r, g, b, a] = *plainMiddle;
                if (a > 0)
                    context.addRect(
                        nullptr, cell,
                        {tint.r * r / 255.0f, tint.g * g / 255.0f, tint.b * b / 255.0f, tint.a * a / 255.0f});
                continue;
            }
            context.addRect(texture, cell, color(), {us[column], vs[row], us[column + 1], vs[row + 1]});
        }
    }
}

void Image::populateFilled(DrawContext& context, const Rect& rect) {
    if (m_fillAmount <= 0)
        return;
    UvBox uv = spriteUv(m_sprite.get());
    Rect part = rect;
    const bool fromEnd = m_fillOrigin == FillOrigin::End;
    if (m_fillMethod == FillMethod::Horizontal) {
        // Rectangle and texture span are cut by the same fraction, so the picture is uncovered
        // rather than squeezed. At 0.25 from the end, a rectangle 200 wide draws its last 50 units
        // with the last quarter of the sprite.
        part.width = rect.width * m_fillAmount;
        const float uSpan = (uv.uMax - uv.uMin) * m_fillAmount;
        if (fromEnd) {
            part.x = rect.xMax() - part.width;
            uv.uMin = uv.uMax - uSpan;
        } else {
            uv.uMax = uv.uMin + uSpan;
        }
    } else {
        part.height = rect.height * m_fillAmount;
        const float vSpan = (uv.vMax - uv.vMin) * m_fillAmount;
        // Texture rows run downwards, so the bottom of the picture is at vMax.
        if (fromEnd) {
            // Growing from the top keeps vMin, the picture's upper edge, and moves vMax; growing
            // from the bottom does the reverse.
            part.y = rect.yMax() - part.height;
            uv.vMax = uv.vMin + vSpan;
        } else {
            uv.vMin = uv.vMax - vSpan;
        }
    }
    context.addRect(spriteTexture(m_sprite.get()), part, color(), uv);
}
