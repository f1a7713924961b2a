#include "platform/host/StoreSheet.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"

#include <memory>

namespace {

// The store's palette: light, with its own blue, unlike the app's dark pages.
constexpr Color kSheet{1, 1, 1};
constexpr Color kInk{0x20 / 255.f, 0x21 / 255.f, 0x24 / 255.f};
constexpr Color kMuted{0x5F / 255.f, 0x63 / 255.f, 0x68 / 255.f};
constexpr Color kBlue{0x19 / 255.f, 0x67 / 255.f, 0xD2 / 255.f};
constexpr Color kRule{0xDA / 255.f, 0xDC / 255.f, 0xE0 / 255.f};
constexpr Color kBadge{0x18 / 255.f, 0x80 / 255.f, 0x38 / 255.f};

struct Box {
    Vec2 anchorMin;
    Vec2 anchorMax;
    Vec2 pivot;
    Vec2 position;
    Vec2 size;
};

Node* place(const std::string& name, Node* parent, const Box& box) {
    Node* node = UiNode::create(name, parent);
    RectTransform* rect = RectTransform::of(node);
    rect->setAnchors(box.anchorMin, box.anchorMax);
    rect->setPivot(box.pivot);
    rect->setAnchoredPosition(box.position);
    rect->setSizeDelta(box.size);
    return node;
}

Image* fill(Node* node, const Color& color, bool catchesTouches = false) {
    auto* image = node->addComponent<Image>();
    image->setColor(color);
    image->setRaycastTarget(catchesTouches);
    return image;
}

Text* label(Node* node, std::string value, const char* font, int size, const Color& color, TextAnchor align) {
    auto* text = node->addComponent<Text>();
    text->setText(std::move(value));
    text->setFont(font);
    text->setFontSize(size);
    text->setColor(color);
    text->setAlignment(align);
    text->setRaycastTarget(false);
    return text;
}

// A line of text across the sheet, `top` units below its top edge.
Text* line(const std::string& name, Node* sheet, float top, float height, std::string value, const char* font,
           int size, const Color& color, TextAnchor align = TextAnchor::MiddleLeft) {
    Node* node = place(name, sheet, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -top}, {-128, height}});
    return label(node, std::move(value), font, size, color, align);
}

void button(const std::string& name, Node* sheet, float right, float width, bool filled, std::string caption,
            std::function<void()> onClick) {
    Node* node = place(name, sheet, {{1, 0}, {1, 0}, {1, 0}, {-right, 72}, {width, 132}});
    fill(node, filled ? kBlue : kSheet, true);
    node->addComponent<Button>()->onClick = std::move(onClick);
    Node* captionNode = place("Label", node, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    label(captionNode, std::move(caption), "sans-bold", 42, filled ? kSheet : kBlue,
          TextAnchor::MiddleCenter);
}

} // namespace

StoreSheet::StoreSheet(const Product& product, std::function<void()> onBuy, std::function<void()> onCancel) {
    Canvas* canvas = Canvas::create(rootName);
    Node* root = canvas->node();
    root->dontDestroyOnLoad();
    m_root = root;
    // The dimmed app beneath takes no touches while the sheet is up. The dim
    // reaches past the column into the bands of a wide window, which the
    // window's edges cut.
    constexpr float bandsReach = 8 * Canvas::designWidth;
    fill(place("Dim", root, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {bandsReach, 0}}), Color(0, 0, 0, 0.6f),
         true);
    Node* sheet = place("Panel", root, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 780}});
    fill(sheet, kSheet, true);

    Node* badge = place("Badge", sheet, {{0, 1}, {0, 1}, {0, 1}, {64, -56}, {48, 48}});
    fill(badge, kBadge);
    label(place("Store", sheet, {{0, 1}, {1, 1}, {0, 1}, {132, -50}, {-196, 60}}), "Sandbox store",
          "sans-bold", 36, kMuted, TextAnchor::MiddleLeft);
    fill(place("Rule", sheet, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -144}, {-128, 3}}), kRule);
    line("Title", sheet, 184, 72, product.title, "sans-bold", 52, kInk);
    line("App", sheet, 262, 52, "Velnor · " + product.productId, "sans", 34, kMuted);
    line("Price", sheet, 184, 72, product.price, "sans-bold", 52, kInk, TextAnchor::MiddleRight);
    fill(place("Rule2", sheet, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -346}, {-128, 3}}), kRule);
    line("Payment", sheet, 380, 56, "Test card · you will not be charged", "sans", 36, kMuted);

    button("Buy", sheet, 64, 420, true, "Buy", std::move(onBuy));
    // Cancelling takes the sheet away, and its button with it: each way in
    // runs a copy of the action.
    auto cancel = std::make_shared<std::function<void()>>(std::move(onCancel));
    button("Cancel", sheet, 508, 300, false, "Cancel", [cancel] {
        const std::function<void()> run = *cancel;
        run();
    });
    // The sheet is modal: no key reaches the app beneath it.
    m_keyFilter = KeyInput::addFilter([cancel](const KeyPress& press) {
        if (press.isBack()) {
            const std::function<void()> run = *cancel;
            run();
        }
        return true;
    });
}

StoreSheet::~StoreSheet() {
    KeyInput::removeFilter(m_keyFilter);
    if (Node* root = m_root.get()) {
        // No click may reach the store once the sheet is gone.
        std::vector<Button*> buttons;
        root->getComponentsInChildren(buttons, true);
        for (Button* button : buttons)
            button->onClick.clear();
        Node::destroy(root);
    }
}

Node* StoreSheet::root() const {
    return m_root.get();
}
