/*
 * Exercises the dialog that sells a locked chapter for four tickets, from the reader's row to the
 * changed balance, the saved unlock and the reported event. The fixture sets the balance, opens a
 * five-chapter book and clicks the row of chapter 4, so a test starts with the dialog settled over
 * the reader. The outcomes covered are a paid unlock, a save that fails, too few tickets, a
 * chapter unlocked in the meantime and closing without paying. The balance lives in static
 * UserData fields, which openDialog() sets before the reader opens. The remaining checks look at
 * text contrast, touch sizes and the ticket picture in the price line.
 */
#include "economy/ChapterAccess.h"
#include "engine/res/Sprite.h"
#include "tests/screens/Contrast.h"
#include "tests/screens/UIChapterScene.h"
#include "ui/widgets/RichText.h"
#include "ui/widgets/Touch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The dialog opened from the reader's row for chapter 4, the first locked
// one, with the reader beneath.
class UIUnlockTest : public UIChapterScene {
protected:
    void openDialog(int64_t tickets, int32_t bookId = 1) {
        // The balance is made of recharge alone, with the free and spent counts at zero, so
        // getTicket() starts at exactly the number passed in.
        UserData::recharge = tickets;
        UserData::takeFreeTicket = UserData::consumeTicket = 0;
        book = makeBook(bookId, {900, 900, 900, 900, 900});
        openAndSettle(book);
        PointerEvent click;
        // The click is delivered straight to the button's touch handler, without going through a
        // screen position as tap() calls elsewhere do.
        Tool::GetTouch(row(book, 4).btn_unlock.get(), true)->end(click);
        step();
        ASSERT_TRUE(dialog()) << logText();
        settle();
    }
    void tapUnlock() {
        tap(dialog()->btn_unlock.get());
        step();
    }
    size_t unlockReports() const {
        size_t reports = 0;
        for (const auto& event : sdk.events)
            reports += event.name == "unlock_chapter";
        return reports;
    }

    std::shared_ptr<Book> book;
};

TEST_F(UIUnlockTest, EnoughTicketsUnlockTheChapterAndTheReaderShowsItWhole) {
    // Four is exactly the price and must be enough, leaving 0; ten leaves 6. The number doubles as
    // the book id, so the second pass has a book with no unlocked chapters left over from the
    // first.
    for (const int64_t tickets : {4, 10}) {
        SCOPED_TRACE(tickets);
        const int32_t bookId = static_cast<int32_t>(tickets);
        openDialog(tickets, bookId);
        // Chapters count from 1 in the rows and ids but from 0 in the vector, so index 3 is
        // chapter 4.
        EXPECT_EQ(dialog()->chapter, book->chapters[3]);
        // Compares pointers: the dialog holds the reader's own balance text, not a copy with the
        // same content.
        EXPECT_EQ(dialog()->money_text.get(), reader->money_text.get());
        EXPECT_EQ(dialog()->balance_text->text(), std::to_string(tickets));
        tapUnlock();
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(UserData::getTicket(), tickets - 4);
        EXPECT_EQ(reader->money_text->text(), std::to_string(tickets - 4));
        EXPECT_TRUE(book->chapters[3]->havePay);
        EXPECT_EQ(unlockedIds(bookId), std::vector<int32_t>{4});
        EXPECT_EQ(row(book, 4).content->text(), *book->chapters[3]->text());
        EXPECT_FALSE(row(book, 4).unlock_group->activeSelf());
        const auto* report = lastEvent("unlock_chapter");
        ASSERT_TRUE(report);
        // ticket_before is the balance from before the payment, so with ten tickets it reads "10"
        // although six are left by now.
        EXPECT_EQ(report->parameters, (AttributionParameters{{"book_id", std::to_string(bookId)},
                                                             {"chapter_id", "4"},
                                                             {"ticket_before", std::to_string(tickets)}}));
        EXPECT_TRUE(log.contains(LogLevel::Info, "点击了按钮btn_unlock"));
        close();
    }
}

TEST_F(UIUnlockTest, AnUnlockThatCannotBeSavedStaysLockedAndIsNotReported) {
    openDialog(10);
    // Refused from here on, after the dialog has opened, so the save made by the unlock is the one
    // that fails. Writes are allowed again before close().
    state.refuseWrites(true);
    tapUnlock();
    EXPECT_FALSE(book->chapters[3]->havePay);
    // No ticket may be lost to a failed save: the balance, the reader's text, the row's lock and
    // the event list must look as they did before the tap.
    EXPECT_EQ(UserData::getTicket(), 10);
    EXPECT_EQ(reader->money_text->text(), "10");
    EXPECT_TRUE(row(book, 4).unlock_group->activeSelf());
    EXPECT_EQ(unlockReports(), 0u);
    state.refuseWrites(false);
    close();
}

// Three tickets: the alert offers the shop. Cancel keeps the dialog; OK asks
// for the shop with the opener's icon and balance and closes the dialog.
TEST_F(UIUnlockTest, ShortOfTicketsTheAlertOffersTheShop) {
    // One short of the price of four.
    openDialog(3);
    tapUnlock();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alertText(), "You have not enough tickets, buy tickets now?");
    EXPECT_TRUE(shown(alert()->btn_cancel));
    EXPECT_TRUE(shown(alert()->btn_ok_small));
    settle();
    tap(alert()->btn_cancel.get());
    step();
    EXPECT_EQ(alert(), nullptr);
    ASSERT_TRUE(dialog()) << "Cancel keeps the dialog";

    // Cancel removed the first alert but left the dialog, so the same button has to raise the
    // alert a second time.
    tapUnlock();
    settle();
    // The exception count at the end of the test then covers just what the OK button set off.
    log.clear();
    tap(alert()->btn_ok_small.get());
    step();
    EXPECT_TRUE(shopAsked());
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(UserData::getTicket(), 3);
    EXPECT_TRUE(unlockedIds(1).empty());
    EXPECT_FALSE(book->chapters[3]->havePay);
    EXPECT_EQ(unlockReports(), 0u);
    EXPECT_EQ(log.count(LogLevel::Exception), 0);
}

// A chapter unlocked while the dialog was open (here as auto-unlock does it,
// under the dialog) is not paid for again.
TEST_F(UIUnlockTest, AChapterUnlockedMeanwhileIsNotPaidForTwice) {
    openDialog(10);
    // The session takes the four tickets itself and leaves 6. If the dialog paid again, the
    // balance would fall to 2 and the consumed count rise to 8.
    session().unlock(book->chapters[3]);
    ASSERT_EQ(UserData::getTicket(), 6);
    tapUnlock();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(UserData::getTicket(), 6);
    EXPECT_EQ(UserData::consumeTicket, 4);
    // Neither the session's unlock nor the tap on the outdated dialog may report a purchase.
    EXPECT_EQ(unlockReports(), 0u);
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(UIUnlockTest, TheDialogShowsThePriceAndTheBalanceAndClosesWithoutPaying) {
    openDialog(7);
    std::vector<Text*> texts;
    dialog()->node()->getComponentsInChildren(texts);
    // The balance changes while the dialog is open, and its text has to follow without a
    // reopening: 7 + 8 = 15.
    UserData::addTakeFreeMoney(8);
    EXPECT_EQ(dialog()->balance_text->text(), "15");

    // Every text is drawn on the panel but the button's label, on the button.
    const Color panel = dialog()->node()->find("Panel")->getComponent<Image>()->color();
    const Color button = dialog()->btn_unlock->getComponent<Image>()->color();
    for (const Text* text : texts) {
        // The label is recognised by its parent being the unlock button, and is then measured
        // against the button's colour in place of the panel's.
        const bool onButton = text->node()->parent() == dialog()->btn_unlock.get();
        EXPECT_GE(contrast(text->color(), onButton ? button : panel), 4.5) << text->text();
    }

    std::vector<Tool::Touch*> touches;
    dialog()->node()->getComponentsInChildren(touches);
    EXPECT_GE(touches.size(), 3u) << "unlock, close and the backdrop";
    for (const Tool::Touch* touch : touches) {
        // The touch component's own rectangle is measured, not that of the picture drawn on it,
        // since a small icon may sit in a larger touch area.
        const Rect rect = RectTransform::of(touch->node())->rect();
        EXPECT_GE(rect.width, 132) << touch->node()->path();
        EXPECT_GE(rect.height, 132) << touch->node()->path();
    }
    const Node* closeButton = dialog()->node()->find("Panel/btn_close");
    ASSERT_TRUE(closeButton);
    tap(closeButton);
    step();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(UserData::getTicket(), 15);
    EXPECT_FALSE(book->chapters[3]->havePay);
    EXPECT_EQ(log.count(LogLevel::Error), 0) << logText();
}

// The price is one rich text line: a single ticket picture standing on its
// baseline ahead of "4 tickets", inside the price's rectangle.
TEST_F(UIUnlockTest, ThePriceShowsOneInlineTicketOnItsLine) {
    openDialog(7);
    Node* price = dialog()->node()->find("Panel/Price");
    ASSERT_TRUE(price);
    auto* text = price->getComponent<RichText>();
    ASSERT_TRUE(text);
    const std::string shown = "4 tickets";
    ASSERT_TRUE(text->outputText().ends_with(shown)) << text->outputText();
    text->links();
    std::vector<const Image*> pictures;
    // The pool can also hold empty, disabled or inactive entries, so the images that really show
    // are picked out before counting.
    for (const Ref<Image>& image : text->imagesPool())
        if (image && image->enabled() && image->node()->activeInHierarchy())
            pictures.push_back(image.get());
    ASSERT_EQ(pictures.size(), 1u);
    const Image& ticket = *pictures[0];
    ASSERT_TRUE(ticket.sprite());
    EXPECT_EQ(ticket.sprite()->name(), "hall_ticket");
    EXPECT_EQ(ticket.color().toHex(), "#E2488F");
    EXPECT_FALSE(ticket.raycastTarget());

    // In the text's local space, where the pictures are placed: the digit's
    // ink starts on the baseline.
    const TextLayout& layout = text->layout();
    ASSERT_EQ(layout.lines().size(), 1u);
    const std::vector<PlacedGlyph> glyphs = layout.glyphs();
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs.front().codepoint, U'4');
    // A glyph has four vertices in a row, so glyph n begins at 4n, and 4n + 3 is its last corner.
    // The checks below use that corner as the lower left of the digit's ink; for index 0 it is
    // vertex 3.
    const TextVertex digit = text->vertices()[4 * static_cast<size_t>(glyphs.front().index) + 3];
    // The anchored position is treated as the picture's centre, so half its size is taken off for
    // the bottom edge and added for the right edge. With a centre at 10 and a height of 20, the
    // bottom would lie at 0.
    const Vec2 centre = ticket.rectTransform()->anchoredPosition();
    const Vec2 size = ticket.rectTransform()->sizeDelta();
    EXPECT_NEAR(centre.y - size.y / 2, digit.y, 1) << "on the baseline";
    EXPECT_LE(centre.x + size.x / 2, digit.x) << "ahead of the price";
    // Price node and picture have different local spaces, so containment is compared in world
    // coordinates.
    const Rect line = RectTransform::of(price)->worldRect();
    const Rect picture = ticket.rectTransform()->worldRect();
    EXPECT_GE(picture.x, line.x);
    EXPECT_GE(picture.y, line.y);
    EXPECT_LE(picture.yMax(), line.yMax());
}

} // namespace
