#pragma once

#include "app/Backdrop.h"
#include "engine/core/Node.h"
#include "engine/res/Sprite.h"
#include "engine/res/Texture.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

// The contrast ratio of two opaque colours, 1 to 21, as readability
// guidelines measure it.
inline double contrast(const Color& a, const Color& b) {
    const auto luminance = [](const Color& c) {
        const auto channel = [](float v) {
            return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least contrast a text may have against what is behind it, and the
// least for the texts read at length: descriptions, bodies and messages.
inline constexpr double kLeastContrast = 4.5;
inline constexpr double kLeastReadingContrast = 7;

inline Color over(const Color& top, const Color& below) {
    const auto mix = [&](float t, float b) { return t * top.a + b * (1 - top.a); };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1};
}

inline bool isReadingText(const std::string& name) {
    return name == "desc" || name == "Body" || name == "Message" || name == "content";
}

// How opaque the image is at the point: its colour's alpha times its
// sprite's pixel there (an outline is clear in its middle). A sliced sprite's
// middle stands for its whole inside.
inline float opacityAt(const Image& image, Vec2 point) {
    float alpha = image.color().a;
    const Sprite* sprite = image.sprite().get();
    if (!sprite || !sprite->texture())
        return alpha;
    const Rect rect = RectTransform::of(image.node())->worldRect();
    const PixelRect& pixels = sprite->rect();
    float u = 0.5f, v = 0.5f;
    if (image.type() == ImageType::Simple) {
        u = (point.x - rect.x) / rect.width;
        v = (rect.yMax() - point.y) / rect.height;
    }
    const int x = pixels.x + std::clamp(int(u * float(pixels.width)), 0, pixels.width - 1);
    const int y = pixels.y + std::clamp(int(v * float(pixels.height)), 0, pixels.height - 1);
    const Texture& texture = *sprite->texture();
    return alpha * float(texture.pixels()[(size_t(y) * size_t(texture.width()) + size_t(x)) * 4 + 3]) / 255;
}

// The images drawn before `text` that cover the point, in drawing order.
inline void imagesBehind(const Node& node, const Node& text, Vec2 point, std::vector<const Image*>& out,
                         bool& done) {
    if (&node == &text) {
        done = true;
        return;
    }
    if (!node.activeInHierarchy())
        return;
    const Image* image = node.getComponent<Image>();
    if (image && image->enabled() && RectTransform::of(&node)->worldRect().contains(point) &&
        opacityAt(*image, point) > 0)
        out.push_back(image);
    for (size_t i = 0; i < node.childCount() && !done; ++i)
        imagesBehind(*node.child(i), text, point, out, done);
}

struct Measured {
    std::string path;
    Color color;
    Color behind;
    double ratio;
};

// The part of the text that the masks above it leave visible (of a long row
// in a scrolled list, say); none when they hide it all.
inline std::optional<Rect> seenRect(const Text& text) {
    const Rect rect = RectTransform::of(text.node())->worldRect();
    const std::optional<Rect> clip = RectMask::clipRect(text.node());
    if (!clip)
        return rect;
    const float left = std::max(rect.xMin(), clip->xMin()), right = std::min(rect.xMax(), clip->xMax());
    const float bottom = std::max(rect.yMin(), clip->yMin()), top = std::min(rect.yMax(), clip->yMax());
    if (left >= right || bottom >= top)
        return std::nullopt;
    return Rect{left, bottom, right - left, top - bottom};
}

// Where the text is seen: the middle of its visible part, else its middle.
inline Vec2 seenPoint(const Text& text) {
    return seenRect(text).value_or(RectTransform::of(text.node())->worldRect()).center();
}

// The text's contrast against the colours behind it. Images beside the text
// under its own parent are the parent's alternative looks (a chip's two
// backgrounds, say), shown one at a time: each is measured, the lowest kept.
inline Measured measure(const Node& window, const Text& text) {
    const Vec2 centre = seenPoint(text);
    std::vector<const Image*> behind;
    bool done = false;
    imagesBehind(window, *text.node(), centre, behind, done);
    std::vector<const Image*> common, alternatives;
    for (const Image* image : behind)
        (image->node()->parent() == text.node()->parent() ? alternatives : common).push_back(image);
    Color base = backdropColor;
    for (const Image* image : common)
        base = over(image->color().withAlpha(opacityAt(*image, centre)), base);
    Measured worst{text.node()->path(), text.color(), base, contrast(over(text.color(), base), base)};
    for (const Image* alternative : alternatives) {
        const Color background = over(alternative->color().withAlpha(opacityAt(*alternative, centre)), base);
        const double ratio = contrast(over(text.color(), background), background);
        if (ratio < worst.ratio)
            worst = {worst.path, text.color(), background, ratio};
    }
    return worst;
}

inline void setShownDeep(Node& node, bool shown, std::vector<Node*>& changed) {
    if (node.activeSelf() != shown) {
        node.setActive(shown);
        changed.push_back(&node);
    }
    for (size_t i = 0; i < node.childCount(); ++i)
        setShownDeep(*node.child(i), shown, changed);
}

inline void collectHidden(Node& node, std::vector<Node*>& out) {
    for (size_t i = 0; i < node.childCount(); ++i) {
        Node& child = *node.child(i);
        if (!child.activeSelf())
            out.push_back(&child);
        collectHidden(child, out);
    }
}

// Every text of the window against what is behind it: the window as it is,
// then, unless skipped, each part it hides until later (a panel, a state, a
// sample row) shown on its own, with all it holds. A text seen more than once
// keeps its lowest.
enum class HiddenParts { Measured, Skipped };

inline void measureWindow(Node* root, std::vector<Measured>& measured,
                          HiddenParts hidden = HiddenParts::Measured) {
    std::vector<Node*> parts{root};
    if (hidden == HiddenParts::Measured)
        collectHidden(*root, parts);
    for (Node* part : parts) {
        std::vector<Node*> changed;
        for (Node* above = part; above; above = above->parent())
            if (!above->activeSelf()) {
                above->setActive(true);
                changed.push_back(above);
            }
        if (part != root)
            setShownDeep(*part, true, changed);
        LayoutRebuilder::forceRebuild(RectTransform::of(root), HiddenNodes::Include);
        std::vector<Text*> shown;
        part->getComponentsInChildren(shown);
        for (const Text* text : shown) {
            // A live window's text that its masks hide is not seen; a
            // template's is measured wherever it lies.
            if (hidden == HiddenParts::Skipped && !seenRect(*text))
                continue;
            const Measured m = measure(*root, *text);
            auto same = std::ranges::find(measured, m.path, &Measured::path);
            if (same == measured.end())
                measured.push_back(m);
            else if (m.ratio < same->ratio)
                *same = m;
        }
        for (Node* node : changed)
            node->setActive(false);
    }
}

// Checks each measured text against its least contrast and adds a line per
// text to the table; `prefix` starts each line.
inline void checkContrast(const std::vector<Measured>& measured, const std::string& prefix,
                          std::string& table) {
    for (const Measured& m : measured) {
        const std::string name = m.path.substr(m.path.rfind('/') + 1);
        const double least = isReadingText(name) ? kLeastReadingContrast : kLeastContrast;
        EXPECT_GE(m.ratio, least) << prefix << m.path << ": " << m.color.toHex() << " on "
                                  << m.behind.toHex();
        char line[256];
        std::snprintf(line, sizeof line, "%-60s %s on %s %5.2f:1\n", (prefix + m.path).c_str(),
                      m.color.toHex().c_str(), m.behind.withAlpha(1).toHex().c_str(), m.ratio);
        table += line;
    }
}
