/*
 * Sends key presses to an open reader and checks where the text ends up, what gets unlocked and
 * what closes. The fixture's press() delivers one key and runs a frame, so offsets can be read
 * right after it. Expected positions come from the live viewport, content height and font size, so
 * they are valid only once the book has been opened and settled.
 */
#include "engine/ui/KeyInput.h"
#include "tests/screens/UIReadScene.h"

#include <cmath>

namespace {

class UIReadKeyTest : public UIReadScene {
protected:
    float viewHeight() const { return reader->scroll_view->viewportRef()->rect().height; }
    // A page is the view less one line of one and a half font sizes: a size of 40 keeps 60 units
    // of the old text in sight.
    float page() const { return viewHeight() - float(ThemeManager::getChapterFontSize()) * 1.5f; }
    // The furthest offset, where the last of the content meets the bottom of the view.
    float end() const { return content()->rect().height - viewHeight(); }
    void press(Key key, bool shift = false) {
        KeyInput::press({key, shift});
        step();
    }
};

TEST_F(UIReadKeyTest, KeysPageThroughTheBookAScreenLessALineAtATime) {
    const auto book = makeBook(1, {9000, 9000, 9000});
    openAndSettle(book);
    ASSERT_GT(page(), 0);
    struct Case {
        Key key;
        bool shift;
        int pages; // pages moved from the start point; 99: to the end, -99: to the start
    };
    const Case cases[] = {{Key::PageDown, false, 1}, {Key::Down, false, 1}, {Key::Space, false, 1},
                          {Key::PageUp, false, -1},  {Key::Up, false, -1},  {Key::Space, true, -1},
                          {Key::Home, false, -99},   {Key::End, false, 99}};
    const float start = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key) << (c.shift ? " with shift" : ""));
        // Each case starts again from the same offset, so one key's move cannot carry into the
        // next.
        scrollTo(start);
        press(c.key, c.shift);
        const float expected = c.pages == 99 ? end() : c.pages == -99 ? 0 : start + float(c.pages) * page();
        EXPECT_FLOAT_EQ(offset(), expected);
    }
    press(Key::End);
    press(Key::PageDown);
    EXPECT_FLOAT_EQ(offset(), end()) << "the end holds";
    press(Key::Home);
    press(Key::PageUp);
    EXPECT_FLOAT_EQ(offset(), 0) << "the start holds";
}

TEST_F(UIReadKeyTest, AKeyStopsAGlideAndPagesAsADragWouldUnlockingOnTheWay) {
    UserData::recharge = 10;
    const auto book = makeBook(1, {3000, 3000, 3000, 3000, 3000});
    book->autoUnlock = true;
    openAndSettle(book);
    scrollTo(100);
    reader->scroll_view->setVelocity({0, 3000});
    press(Key::PageDown);
    const float paged = offset();
    seconds(0.5);
    EXPECT_FLOAT_EQ(offset(), paged) << "no glide after the key";

    const Chapter& fourth = *book->chapters[3];
    // The limit of 40 presses ends the loop even if chapter 4 is never reached; the checks below
    // then fail.
    for (int i = 0; i < 40 && tracked() < 4; ++i)
        press(Key::PageDown);
    seconds(0.2);
    EXPECT_EQ(tracked(), 4);
    EXPECT_TRUE(fourth.havePay);
    // The unlock took 4 of the 10 tickets, so it was charged once.
    EXPECT_EQ(UserData::getTicket(), 6);
}

TEST_F(UIReadKeyTest, BackClosesAnOpenPanelFirstThenTheReaderSavingItsPlace) {
    const auto book = makeBook(3, {9000, 9000});
    openAndSettle(book);
    scrollTo(2500);
    tap(reader->btn_font.get());
    ASSERT_TRUE(reader->font_size_panel->activeSelf());
    press(Key::Escape);
    EXPECT_FALSE(reader->font_size_panel->activeSelf());
    EXPECT_TRUE(UIManager::GetWindow<UIRead>()) << "the panel went, the reader stays";

    press(Key::Back);
    step();
    EXPECT_FALSE(UIManager::GetWindow<UIRead>());
    // The saved place is the scroll offset itself, 2500.
    EXPECT_EQ(LocalSaveManager::getBookIntValue(3, "readPos", 0), 2500);
    EXPECT_EQ(eventNames().back(), "exit_book");
}

} // namespace
