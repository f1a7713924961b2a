/*
 * Turns marked-up text into displayable text plus a row of image children laid over it. A rewrite
 * first resolves the links, then scans the result for picture tags, giving the n-th tag the n-th
 * pooled image and noting which vertex it belongs to. Positions have to wait for a later call that
 * brings the vertices. The list of vertex indices joins the two steps: the rewrite fills it and
 * the placement uses it up.
 */
#include "ui/widgets/RichText.h"

#include "engine/core/FloatChars.h"
#include "engine/core/Node.h"
#include "engine/device/UrlOpener.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "engine/text/Utf16.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"
#include "ui/widgets/MarkupPattern.h"

#include <algorithm>
#include <charconv>

namespace Assets::Code::Base::Exten {

VELNOR_COMPONENT(RichText, inherits<LinkedText>());

namespace {
const MarkupPattern& s_HrefRegex() {
    static const MarkupPattern pattern = MarkupPattern::link("<src=", "</src>");
    return pattern;
}

const MarkupPattern& s_ImageRegex() {
    static const MarkupPattern pattern = MarkupPattern::picture();
    return pattern;
}

std::string s_TextBuilder;

// The name a loaded sprite carries: an atlas sprite's own name, a picture's file name.
std::string_view spriteNameOf(std::string_view written) {
    // The colon is tried before the slash, so "Atlas/atlas1:hall_ticket" gives "hall_ticket",
    // while "icons/coin" gives "coin".
    if (const size_t colon = written.rfind(':'); colon != std::string_view::npos)
        return written.substr(colon + 1);
    if (const size_t slash = written.rfind('/'); slash != std::string_view::npos)
        return written.substr(slash + 1);
    return written;
}

// A size as the placeholder tag takes it: units, or a percentage of the font size.
float pictureSize(std::string_view written, int fontSize) {
    // With a font size of 24, "50%" gives 12 units and "50" gives 50.
    const bool percent = !written.empty() && written.back() == '%';
    if (percent)
        written.remove_suffix(1);
    float value = 0;
    floatFromChars(written.data(), written.data() + written.size(), value);
    return percent ? value * static_cast<float>(fontSize) / 100 : value;
}
} // namespace

RichText::RichText() {
    m_OnHrefClick.add(&RichText::openMarkedTarget);
}

void RichText::openMarkedTarget(const std::string& target) {
    // The empty test must come first, since front() on an empty string is undefined.
    if (target.empty() || target.front() != urlMarker || target.find('@') != std::string::npos)
        return;
    // The marker only says "open me": the opener gets what follows it.
    (void)UrlOpener::open(std::string_view(target).substr(1));
}

void RichText::rewrite() {
    UpdateQuadImage();
}

void RichText::UpdateQuadImage() {
    m_OutputText = GetOutputText(text(), s_HrefRegex(), linkColour, s_TextBuilder, m_HrefInfos);
    m_ImagesVertexIndex.clear();
    preparePool();
    size_t count = 0;
    size_t measured = 0;
    int32_t units = 0;
    s_ImageRegex().forEachMatch(m_OutputText, [&](const MarkupPattern::Match& match) {
        // Only the stretch since the previous tag's start is measured, so the running total stays
        // linear in the text. That stretch includes the previous tag itself, whose characters
        // count too.
        units +=
            utf16Length(std::string_view(m_OutputText).substr(measured, match.groups[0].begin - measured));
        measured = match.groups[0].begin;
        // Four vertices per UTF-16 unit, and the last of the tag's first unit is wanted: a tag
        // after two units gets 2 * 4 + 3 = 11.
        m_ImagesVertexIndex.push_back(units * 4 + 3);
        Image* image = poolImage(++count);
        const std::string name(match.groups[1].in(m_OutputText));
        // An image that already shows a sprite of this name skips the load.
        if (!image->sprite() || image->sprite()->name() != spriteNameOf(name))
            image->setSprite(loadSprite(name));
        const float size = pictureSize(match.groups[2].in(m_OutputText), fontSize());
        image->rectTransform()->setSizeDelta({size, size});
        image->setEnabled(true);
    });
    for (size_t i = count; i < m_ImagesPool.size(); ++i)
        if (Image* image = m_ImagesPool[i].get())
            image->setEnabled(false);
}

void RichText::preparePool() {
    // Erasing moves later images down a place, which does no harm here because the rewrite then
    // sets sprite and size again by position.
    std::erase_if(m_ImagesPool, [](const Ref<Image>& image) { return !image; });
    if (!m_ImagesPool.empty())
        return;
    for (size_t i = 0; i < node()->childCount(); ++i)
        if (Image* image = node()->child(i)->getComponent<Image>(); image && node()->child(i)->activeSelf()) {
            anchorAtPivot(*image);
            m_ImagesPool.emplace_back(image);
        }
}

// Anchored at the text's pivot, an image's anchored position is a point of
// the text's local space, where the vertices are.
void RichText::anchorAtPivot(Image& image) const {
    const Vec2 pivot = rectTransform() ? rectTransform()->pivot() : Vec2{0.5f, 0.5f};
    RectTransform* rect = image.rectTransform();
    rect->setAnchors(pivot, pivot);
    // The centred pivot is why placeOnVertices adds half the size to the corner.
    rect->setPivot({0.5f, 0.5f});
}

Image* RichText::poolImage(size_t number) {
    while (m_ImagesPool.size() < number) {
        Image* image = UiNode::create("quad", node())->addComponent<Image>();
        anchorAtPivot(*image);
        image->rectTransform()->setAnchoredPosition({0, 0});
        m_ImagesPool.emplace_back(image);
    }
    return m_ImagesPool[number - 1].get();
}

std::shared_ptr<const Sprite> RichText::loadSprite(const std::string& name) const {
    if (funLoadSprite)
        return funLoadSprite(name);
    return Resources::findSprite(name);
}

void RichText::placeOnVertices(const std::vector<TextVertex>& vertices) {
    for (size_t i = 0; i < m_ImagesVertexIndex.size() && i < m_ImagesPool.size(); ++i) {
        const auto index = static_cast<size_t>(m_ImagesVertexIndex[i]);
        Image* image = m_ImagesPool[i].get();
        // A vertex index past the end leaves the image where it was.
        if (!image || index >= vertices.size())
            continue;
        const Vec2 size = image->rectTransform()->sizeDelta();
        // A corner at (10, 4) with a size of 20 puts the centre at (20, 14).
        image->rectTransform()->setAnchoredPosition(
            {vertices[index].x + size.x / 2, vertices[index].y + size.y / 2});
    }
    // Once cleared, further calls move nothing until the next rewrite.
    m_ImagesVertexIndex.clear();
}

} // namespace Assets::Code::Base::Exten
