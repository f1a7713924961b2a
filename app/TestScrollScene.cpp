/*
 * Builds the scroll test's rows once in Start, then turns scroll, button, toggle, message and
 * pause events into a line of status text. Start needs the template to have set the sample and the
 * content. Row texts are computed from the row number alone, so each run shows the same list. The
 * answers all go through show, which logs them and, where there is a status text, displays them.
 */
#include "app/TestScrollScene.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Instantiate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <cmath>
#include <string_view>

VELNOR_COMPONENT(TestScrollScene, field("sample", &TestScrollScene::sample),
                 field("content", &TestScrollScene::content), field("status", &TestScrollScene::status),
                 method("OnScroll", &TestScrollScene::OnScroll),
                 method("OnRowButton", &TestScrollScene::OnRowButton),
                 method("OnDarkRows", &TestScrollScene::OnDarkRows));

namespace {

constexpr std::string_view kPassage =
    "The lantern swung over the harbour wall, and Mara counted every ship that came home before the storm. "
    "Nobody believed her when she said the tide had turned early, but the gulls knew, and so did the old "
    "keeper "
    "who watched from his tower windows. By midnight the rain had reached the quay, and the last boat was "
    "still "
    "out beyond the rocks, its light small and steady against the dark water. ";

// Row texts of very different lengths, from a few words to a long paragraph,
// each a run of the passage that starts at a word.
std::string rowText(int row) {
    // Lengths run from 20 to below 440 bytes. Row 0 gets 20: "Row 1. The lantern s" is cut back to
    // its last blank and becomes "Row 1. The lantern."
    const size_t length = 20 + size_t(row * 53) % 420;
    size_t start = size_t(row * 97) % kPassage.size();
    if (start != 0)
        start = kPassage.find(' ', start) + 1;
    std::string text = "Row " + std::to_string(row + 1) + ". ";
    while (text.size() < length) {
        // A start just after the passage's last blank equals its size; the first pass then takes
        // nothing and wraps to 0. The passage ends in a blank, so wrapping does not run two words
        // together.
        const size_t take = std::min(length - text.size(), kPassage.size() - start);
        text.append(kPassage.substr(start, take));
        start = (start + take) % kPassage.size();
    }
    // End on a whole word.
    if (const size_t space = text.find_last_of(' '); space != std::string::npos && space > 8)
        text.resize(space);
    // Keeps the full stop added below from doubling one or following a comma.
    if (std::string_view(",.").find(text.back()) != std::string_view::npos)
        text.pop_back();
    return text + ".";
}

} // namespace

void TestScrollScene::Start() {
    if (!sample || !content) {
        Debug::LogError("TestScrollScene: the template sets no sample row or content");
        return;
    }
    for (int row = 0; row < rowCount; ++row) {
        Node* copy = instantiate(sample.get(), content->node());
        copy->setName("Row" + std::to_string(row + 1));
        if (auto* text = copy->getComponentInChildren<Text>(true))
            text->setText(rowText(row));
        copy->setActive(true);
    }
    // Done once after the loop, so the layout is computed for the full list and not again for
    // every row.
    LayoutRebuilder::forceRebuild(content.get());
    registerMessage("SetStatus", [this](const std::string& text) { show(text); });
}

void TestScrollScene::OnApplicationPause(bool paused) {
    show(paused ? "Paused" : "Resumed");
}

void TestScrollScene::OnScroll(Vec2 position) {
    const int percent = int(std::lround((1.0f - position.y) * 100.0f));
    // Positions 0.754 and 0.746 both round to 25%, so the second one shows nothing. The initial -1
    // lets a first event at 0% through.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    show("Scrolled to " + std::to_string(percent) + "%");
}

void TestScrollScene::OnRowButton(Button* button) {
    show("Tapped " +
         (button && button->node()->parent() ? button->node()->parent()->name() : std::string("?")));
}

void TestScrollScene::OnDarkRows(Toggle* toggle) {
    const bool dark = toggle && toggle->isOn();
    const Color background = dark ? Color::fromHex("#2E3440") : Color::fromHex("#FFFFFF");
    const Color ink = dark ? Color::fromHex("#ECEFF4") : Color::fromHex("#2B2B2B");
    for (size_t i = 0; i < content->node()->childCount(); ++i) {
        Node* row = content->node()->child(i);
        if (auto* image = row->getComponent<Image>())
            image->setColor(background);
        // Only a text directly under the row takes the ink; when the first text found lies deeper,
        // such as a button's label, it keeps its colour.
        if (auto* text = row->getComponentInChildren<Text>(true); text && text->node()->parent() == row)
            text->setColor(ink);
    }
    show(dark ? "Dark rows" : "Light rows");
}

void TestScrollScene::show(std::string message) {
    Debug::Log("TestScrollScene: " + message);
    if (status)
        status->setText(std::move(message));
}
