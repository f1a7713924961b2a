/*
 * Drives the hall with the keyboard and the mouse wheel and looks at what is left on screen. Each
 * row of the key table opens something through its own function, waits for it to settle, presses
 * one key and then asks two predicates what closed and what stayed. The predicates read the
 * fixture they are handed, because the table is built apart from any running test. The wheel test
 * sends its events at screen pixels and measures how far the list's content moved.
 */
#include "engine/ui/KeyInput.h"
#include "engine/ui/RectTransform.h"
#include "tests/screens/UIHallScene.h"
#include "ui/framework/UIAlert.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using UIHallKeyTest = UIHallScene;

// Long enough for every slide and pop of the hall.
constexpr int kSettleFrames = 30;

// A null reference counts as not shown, and so does a node that is active itself but sits under an
// inactive parent.
bool shown(const Ref<Node>& node) {
    return node && node->activeInHierarchy();
}

// The table's lambdas are not members of the fixture, so step and tap are republished here as
// public for them to call.
class HallDriver : public UIHallScene {
public:
    using UIHallScene::step;
    using UIHallScene::tap;
};

// Each row: what is open in the hall, the key, what closes, and what stays.
struct KeyCase {
    const char* name;
    std::function<void(HallDriver&)> open;
    Key key;
    std::function<bool(HallDriver&)> closed;
    std::function<bool(HallDriver&)> stays;
};

// WithParamInterface adds only the parameter, since the fixture base already brings in the gtest
// test class.
class UIHallKeyTable : public HallDriver, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(UIHallKeyTable, TheKeyClosesTheTopmostThing) {
    const KeyCase& c = GetParam();
    openHall();
    c.open(*this);
    step(kSettleFrames);
    KeyInput::press({c.key});
    // Closing may be animated too, so the predicates run only after another full wait.
    step(kSettleFrames);
    EXPECT_TRUE(c.closed(*this));
    EXPECT_TRUE(c.stays(*this));
    // The hall has to survive every row, including the one where nothing lies above it; a key that
    // closed both the top thing and the hall would fail here.
    EXPECT_TRUE(UIManager::GetWindow<UIHall>());
}

const auto nothing = [](HallDriver&) {};
const auto openDetail = [](HallDriver& s) { s.tap(UIHallScene::rowOf(s.longBook).pic->node()); };
const auto openMenu = [](HallDriver& s) { s.tap(s.hall->btn_sidebar.get()); };
const auto detailClosed = [](HallDriver& s) { return !shown(s.hall->book_detail_panel); };
// Both parts have to be gone: the mask disappears as soon as the menu starts closing, while the
// bar stays active until its slide ends.
const auto menuClosed = [](HallDriver& s) { return !shown(s.hall->side_bar) && !shown(s.hall->mask); };
const auto menuOpen = [](HallDriver& s) { return shown(s.hall->side_bar) && shown(s.hall->mask); };
// For rows where only the hall lies underneath, which the test body checks itself.
const auto anything = [](HallDriver&) { return true; };

// The last argument turns each name into part of the test's name, so names have to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, UIHallKeyTable,
    ::testing::Values(
        KeyCase{"HallAloneEscapeDoesNothing", nothing, Key::Escape,
                [](HallDriver& s) { return !shown(s.hall->book_detail_panel) && !shown(s.hall->side_bar); },
                [](HallDriver& s) { return shown(s.hall->book_scroll_content); }},
        KeyCase{"DetailSheetEscape", openDetail, Key::Escape, detailClosed, anything},
        KeyCase{"DetailSheetBack", openDetail, Key::Back, detailClosed, anything},
        KeyCase{"DetailSheetPageDownStays", openDetail, Key::PageDown,
                [](HallDriver& s) { return shown(s.hall->book_detail_panel); }, anything},
        KeyCase{"ShopEscape",
                [](HallDriver& s) {
                    s.tap(s.hall->btn_money.get());
                    // A shop that never opened would also satisfy the closed predicate, so the
                    // opening is checked separately.
                    if (!UIManager::GetWindow<UIShop>())
                        ADD_FAILURE() << "the shop did not open";
                },
                Key::Escape, [](HallDriver&) { return !UIManager::GetWindow<UIShop>(); }, anything},
        KeyCase{"SideMenuEscape", openMenu, Key::Escape, menuClosed, anything},
        KeyCase{"TermsOverTheMenu",
                [](HallDriver& s) {
                    openMenu(s);
                    // The menu has to finish sliding in before a button on it is tapped.
                    s.step(kSettleFrames);
                    s.tap(s.hall->btn_terms.get());
                },
                Key::Escape, [](HallDriver& s) { return !shown(s.hall->terms_panel); }, menuOpen},
        KeyCase{"AboutOverTheMenu",
                [](HallDriver& s) {
                    openMenu(s);
                    s.step(kSettleFrames);
                    s.tap(s.hall->btn_about.get());
                },
                Key::Back, [](HallDriver& s) { return !shown(s.hall->about); }, menuOpen},
        KeyCase{"AlertOverTheSheet",
                [](HallDriver& s) {
                    // Two things are open at once here, and the single press may take only the
                    // alert, leaving the sheet for another press.
                    openDetail(s);
                    UIAlert::ShowAlert("Not enough tickets", true);
                },
                Key::Escape, [](HallDriver&) { return !UIManager::GetWindow<UIAlert>(); },
                [](HallDriver& s) { return shown(s.hall->book_detail_panel); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The wheel scrolls the list wherever the pointer is over it: over a row's
// cover, its Read button and the gap between rows alike.
TEST_F(UIHallKeyTest, TheWheelScrollsTheListOverEveryPartOfARow) {
    // Six more books join the fixture's two, to give the list something to scroll.
    for (int i = 0; i < 6; ++i)
        addBook(10 + i, "More " + std::to_string(i), shortDescription, 3, {}, "cover/orchard");
    openHall();
    step(kSettleFrames);
    RectTransform* content = RectTransform::of(hall->book_scroll_content.get());
    const CoverKit& row = rowOf(longBook);
    for (const Node* over : {row.pic->node(), row.btn_play.get(), row.desc->node()}) {
        SCOPED_TRACE(over->name());
        // Each round starts from the top again, so the distance scrolled in one round cannot count
        // for the next.
        content->setAnchoredPosition({0, 0});
        step();
        const float before = content->anchoredPosition().y;
        // The wheel event takes screen pixels, while the node's rectangle is in canvas units.
        const Vec2 pixel = Canvas::of(over)->canvasToScreen(RectTransform::of(over)->worldRect().center());
        EventSystem::wheel(pixel.x, pixel.y, -2);
        step(kSettleFrames);
        // Content that started at 0 has to end above 50, so a token movement does not pass.
        EXPECT_GT(content->anchoredPosition().y, before + 50);
    }
}

} // namespace
