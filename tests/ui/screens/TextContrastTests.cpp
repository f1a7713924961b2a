#include "app/Backdrop.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/res/Resources.h"
#include "engine/res/Sprite.h"
#include "engine/res/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/framework/ResLoader.h"
#include "ui/framework/UIPrefabDic.h"
#include "ui/framework/UIRoot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The least contrast a text may have against what is behind it, and the
// least for the texts read at length: descriptions, bodies and messages.
constexpr double kLeastContrast = 4.5;
constexpr double kLeastReadingContrast = 7;

double channel(float value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const Color& c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(const Color& a, const Color& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color over(const Color& top, const Color& below) {
    const auto mix = [&](float t, float b) { return t * top.a + b * (1 - top.a); };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1};
}

bool isReadingText(const std::string& name) {
    return name == "desc" || name == "Body" || name == "Message";
}

// How opaque the image is at the point: its colour's alpha times its
// sprite's pixel there (an outline is clear in its middle). A sliced sprite's
// middle stands for its whole inside.
float opacityAt(const Image& image, Vec2 point) {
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
void imagesBehind(const Node& node, const Node& text, Vec2 point, std::vector<const Image*>& out,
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

// The text's contrast against the colours behind it. Images beside the text
// under its own parent are the parent's alternative looks (a chip's two
// backgrounds, say), shown one at a time: each is measured, the lowest kept.
Measured measure(const Node& window, const Text& text) {
    const Vec2 centre = RectTransform::of(text.node())->worldRect().center();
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

void setShownDeep(Node& node, bool shown, std::vector<Node*>& changed) {
    if (node.activeSelf() != shown) {
        node.setActive(shown);
        changed.push_back(&node);
    }
    for (size_t i = 0; i < node.childCount(); ++i)
        setShownDeep(*node.child(i), shown, changed);
}

void collectHidden(Node& node, std::vector<Node*>& out) {
    for (size_t i = 0; i < node.childCount(); ++i) {
        Node& child = *node.child(i);
        if (!child.activeSelf())
            out.push_back(&child);
        collectHidden(child, out);
    }
}

// Each window of the dictionary, with every part shown, and each of its texts
// against the colours behind it in the tree: windows added to the dictionary
// later are measured as soon as they are there.
TEST(TextContrast, EveryTextOfEveryWindowStandsOutFromWhatIsBehindIt) {
    Screen::setSize(1080, 1920);
    Engine engine;
    LogCapture log;
    Resources::setRoots(Resources::rootsFromEnvironment());
    UIPrefabDic::Init();
    UIRoot::Init();
    ASSERT_GE(UIPrefabDic::UIPrefabs.size(), 4u);
    std::string table;
    std::vector<Measured> measured;
    for (const auto& [windowClass, path] : UIPrefabDic::UIPrefabs) {
        SCOPED_TRACE(windowClass);
        Node* root = ResLoader::LoadFromAll("Prefab/UI/" + path, UIRoot::GetCanvas(CanvasLevel::Middle));
        ASSERT_TRUE(root);
        // The window as it opens, then each part it hides until later (a
        // panel, a state, a sample row) shown on its own, with all it holds.
        std::vector<Node*> parts{root};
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
        EXPECT_FALSE(measured.empty());
        for (const Measured& m : measured) {
            const std::string name = m.path.substr(m.path.rfind('/') + 1);
            const double least = isReadingText(name) ? kLeastReadingContrast : kLeastContrast;
            EXPECT_GE(m.ratio, least) << m.path << ": " << m.color.toHex() << " on " << m.behind.toHex();
            char line[256];
            std::snprintf(line, sizeof line, "%-60s %s on %s %5.2f:1\n", m.path.c_str(),
                          m.color.toHex().c_str(), m.behind.withAlpha(1).toHex().c_str(), m.ratio);
            table += line;
        }
        measured.clear();
        Node::destroy(root);
        engine.tick(1.0 / 30);
    }
    if (std::getenv("VELNOR_CONTRAST_TABLE"))
        std::fputs(table.c_str(), stdout);
}

// The window shows the theme's background before the first screen is drawn,
// and beside the screens; it is the loading screen's and the hall's own.
TEST(TextContrast, TheWindowsBackgroundIsTheScreensBackground) {
    Screen::setSize(1080, 1920);
    Engine engine;
    Resources::setRoots(Resources::rootsFromEnvironment());
    for (const char* screen : {"Prefab/UI/Start/UIStart", "Prefab/UI/Hall/UIHall"}) {
        Node* root = ResLoader::LoadFromAll(screen);
        ASSERT_TRUE(root) << screen;
        const Image* background = root->getComponent<Image>();
        ASSERT_TRUE(background) << screen;
        EXPECT_EQ(background->color().toHex(), backdropColor.toHex()) << screen;
    }
}

} // namespace
