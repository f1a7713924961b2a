/*
 * Runs the reading window for one book. ShowUI makes the book's chapters, a ReadingSession over
 * them and a recorder, then the rows; init later measures the rows at their real size and restores
 * the saved place. The session reports changes of chapter, unlocks and place, which go to the
 * title, the statistics and the recorder. Button presses only store a new font size or theme, and
 * the text follows when the event bus announces it. One sliding value moves the bottom bar, the
 * title bar and both edges of the text together. The session and recorder are replaced as a pair
 * and end with the window.
 */
#include "screens/UIRead.h"

#include "core/Book.h"
#include "core/ButtonKit.h"
#include "core/Chapter.h"
#include "core/ChapterKit.h"
#include "core/GameData.h"
#include "core/MyEvent.h"
#include "core/ThemeKit.h"
#include "economy/CToolsUtil.h"
#include "economy/ChapterAccess.h"
#include "economy/LocalSaveManager.h"
#include "economy/ReadingPace.h"
#include "economy/ThemeManager.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/device/Clock.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Instantiate.h"
#include "engine/res/Resources.h"
#include "engine/res/Sprite.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "platform/AppflyerManager.h"
#include "screens/ChapterPreview.h"
#include "screens/ReaderAutoScroll.h"
#include "screens/ReaderListen.h"
#include "screens/ReaderTheme.h"
#include "ui/framework/BoxedText.h"
#include "ui/framework/UIManager.h"
#include "ui/widgets/Touch.h"

#include <algorithm>
#include <cmath>
#include <string>

VELNOR_COMPONENT(UIRead, inherits<UIWindow>(), field("btn_close", &UIRead::btn_close),
                 field("chapter_title", &UIRead::chapter_title), field("btn_money", &UIRead::btn_money),
                 field("fly_to_icon", &UIRead::fly_to_icon), field("money_text", &UIRead::money_text),
                 field("scroll_view", &UIRead::scroll_view), field("scroll_content", &UIRead::scroll_content),
                 field("chapter_sample", &UIRead::chapter_sample),
                 field("chapter_split_sample", &UIRead::chapter_split_sample),
                 field("chapter_end_sample", &UIRead::chapter_end_sample),
                 field("bottom_bar", &UIRead::bottom_bar), field("title_bar", &UIRead::title_bar),
                 field("progress_footer", &UIRead::progress_footer),
                 field("btn_choose_chapter", &UIRead::btn_choose_chapter),
                 field("btn_theme", &UIRead::btn_theme), field("btn_font", &UIRead::btn_font),
                 field("font_size_panel", &UIRead::font_size_panel), field("btn_small", &UIRead::btn_small),
                 field("btn_medium", &UIRead::btn_medium), field("btn_large", &UIRead::btn_large),
                 field("theme_color_panel", &UIRead::theme_color_panel),
                 field("btn_white", &UIRead::btn_white), field("btn_yellow", &UIRead::btn_yellow),
                 field("btn_black", &UIRead::btn_black), method("OnChapterScroll", &UIRead::OnChapterScroll),
                 method("OnChapterAutoUnlock", &UIRead::OnChapterAutoUnlock));

namespace {

void setShown(const Ref<Node>& node, bool shown) {
    if (Node* target = node.get())
        target->setActive(shown);
}

bool isShown(const Ref<Node>& node) {
    return node && node->activeSelf();
}

void setText(const Ref<Text>& text, std::string value) {
    if (Text* target = text.get())
        target->setText(std::move(value));
}

// The colour comes without an alpha part. Parts that the template lacks are skipped, so callers
// need not check.
void setColor(Graphic* graphic, uint32_t rgb) {
    if (graphic)
        graphic->setColor(CToolsUtil::parseColorWithoutAlpha(rgb));
}

void setSprite(Image* image, const char* name) {
    if (!image)
        return;
    // Without an atlas the image keeps the sprite it has, and the name asked for is logged.
    if (const auto& atlas = GameData::atlas1)
        image->setSprite(atlas->getSprite(name));
    else
        Debug::LogError(std::string("UIRead: no sprite atlas for \"") + name + "\"");
}

// The node a bar button's ButtonKit points at: its label or its mark.
Node* controlTarget(const Ref<Node>& button) {
    const ButtonKit* kit = button ? button->getComponent<ButtonKit>() : nullptr;
    return kit ? kit->controlTarget.get() : nullptr;
}

std::string chapterTitle(int32_t id) {
    return "Chapter " + std::to_string(id);
}

bool isLocked(const Chapter& chapter) {
    // Both flags count: a free chapter is open although nobody has paid for it.
    return chapter.needPay && !chapter.havePay;
}

} // namespace

// Runs before the window's first frame, or again on a reader that is already open. The argument is
// checked before anything is cleared, so a bad call leaves the book on screen untouched.
void UIRead::ShowUI(const Args& paramArr, std::function<void()>) {
    // The argument has to hold exactly a std::shared_ptr<Book>, as UIHall::openReader passes it;
    // any other type, even a related pointer, gives null here.
    const auto* book = paramArr.empty() ? nullptr : std::any_cast<std::shared_ptr<Book>>(&paramArr[0]);
    if (!book || !*book) {
        Debug::LogError("UIRead: ShowUI needs the book to read, not " + BoxedText::of(paramArr));
        return;
    }
    // The old rows go first, before the chapters they were made from are replaced.
    clearRows();
    m_book = *book;
    Debug::Log("阅读书id=" + std::to_string(m_book->id));
    // The session and the rows are built from the book's chapters, so the list has to be complete
    // before either is made.
    initChapterOfBook(*m_book);
    // Without a recorder noteMove and noteReading return at once, so no movement is credited to
    // the wrong book while the session is being exchanged.
    m_recorder.reset();
    m_session = std::make_shared<ReadingSession>(m_book, *this);
    m_recorder = std::make_unique<ReadingRecorder>(m_book->id);
    // Connected before the book is restored, so that the changes the restoring brings about are
    // heard too.
    listenToSession();
    buildRows();
    SetThemeColor();
    // A window not yet placed on its layer has no size: its rows would be
    // measured at no width, a line per character, only to be measured again
    // on the first frame (init), where the book is restored.
    if (Canvas::of(node()))
        refreshLayout();
    // A reader already open shows the new book at once; a new one on its first frame.
    if (m_IsShow)
        restore();
    updateFontSizeSwitch();
    // A book never read before is reported as being at chapter 1.
    const int32_t readChapter = LocalSaveManager::getBookIntValue(m_book->id, "readChapter", 0);
    AppflyerManager::ReadBook(m_book->id, readChapter > 0 ? readChapter : 1);
}

void UIRead::listenToSession() {
    // The callbacks hold a reference that turns null when the window is destroyed, not a bare
    // this, because the session can be in use elsewhere, as in the chapter list, when the window
    // goes.
    const Ref<UIRead> self = this;
    m_session->onTrackedChange.add([self](const std::shared_ptr<Chapter>&) {
        if (UIRead* reader = self.get())
            reader->updateChapterTitle();
    });
    m_session->onFirstRead.add([self](const Chapter& chapter) {
        // Chapter 1 is left out: the first report is for chapter 2.
        if (UIRead* reader = self.get(); reader && chapter.id >= 2)
            AppflyerManager::FirstReadChapter(reader->m_book->id, chapter.id);
    });
    // Reported before the unlock, so that the report carries the balance from before it.
    m_session->onAutoUnlocking.add([self](const Chapter& chapter) {
        if (UIRead* reader = self.get())
            AppflyerManager::UnlockChapter(reader->m_book->id, chapter.id);
    });
    m_session->onUnlocked.add([self](const std::shared_ptr<Chapter>& chapter) {
        if (UIRead* reader = self.get())
            reader->OnUnlockChapter(chapter);
    });
    m_session->onPlaceChange.add([self](const ReadingPlace& place) {
        if (UIRead* reader = self.get())
            reader->noteReading(place);
    });
}

// Tells the recorder that the text has moved, even within one place. A top equal to the last one
// recorded is no movement and is not reported.
void UIRead::noteMove() {
    if (!m_recorder || !m_session || m_session->visibleText().top == m_recordedTop)
        return;
    m_recordedTop = m_session->visibleText().top;
    m_recorder->moved(Clock::nowUnixMillis());
}

void UIRead::noteReading(const ReadingPlace& place) {
    if (!m_recorder || !m_session)
        return;
    const int64_t now = Clock::nowUnixMillis();
    // Reading moves the text a screen at most at a time; more is a jump.
    const VisibleText& visible = m_session->visibleText();
    // With 1000 units visible the limit is 1500: going from 200 to 1100 counts as reading, from
    // 200 to 2000 as a jump. The distance has to be taken before m_recordedTop is overwritten, and
    // it counts from the last recorded movement, including those noted by noteMove.
    const bool jumped = std::fabs(visible.top - m_recordedTop) > 1.5f * visible.height;
    m_recordedTop = visible.top;
    m_recorder->placeMoved(*m_book, place,
                           jumped ? ReadingRecorder::Passage::Jumped : ReadingRecorder::Passage::Read, now);
    // The last chapter has no next one whose beginning passes the top: it is
    // finished when its end is in view.
    const std::vector<std::shared_ptr<Chapter>>& chapters = m_session->rowChapters();
    // A locked last chapter cannot be finished, even with its end on screen.
    if (chapters.empty() || isLocked(*chapters.back()))
        return;
    const ChapterExtent last = m_session->extent(*chapters.back());
    // If the last chapter starts at 9000 and is 3000 high, it is finished once the visible text
    // reaches down to 12000. The call is repeated at each change of place while the end stays in
    // view.
    if (m_session->visibleText().bottom() >= float(last.start + last.height))
        m_recorder->finishedChapter(chapters.back()->id, now);
}

void UIRead::OnApplicationPause(bool paused) {
    // Only going into the background stops the recorder; the return is not acted on here.
    if (paused && m_recorder)
        m_recorder->stop(Clock::nowUnixMillis());
}

// Makes one Chapter for each number from 1 to maxChapter. The old list is cleared first, so that
// opening the same book again does not append to it.
void UIRead::initChapterOfBook(Book& book) {
    book.chapters.clear();
    const std::string& folder = book.chapterFolderName;
    // For a folder "abc" with three chapters the names become "abc_1", "abc_2" and "abc_3". A
    // negative maxChapter is raised to 0, as the cast would otherwise turn it into an enormous
    // size.
    std::vector<std::string> names(static_cast<size_t>(std::max(0, book.maxChapter)), folder + "_");
    for (size_t i = 0; i < names.size(); ++i)
        names[i] += std::to_string(i + 1);
    // Texts are read as their rows come near; the sizes say enough until then.
    const std::vector<std::optional<size_t>> sizes = Resources::textSizes("books/" + folder, names);
    // One string, "books/abc/abc_" in that example, is shared by all the chapters instead of each
    // holding a copy.
    const auto prefix = std::make_shared<const std::string>("books/" + folder + "/" + folder + "_");
    book.chapters.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        auto chapter = std::make_shared<Chapter>();
        chapter->id = static_cast<int32_t>(i + 1);
        // A chapter whose text was not found stays in the list without a source. Leaving it out
        // would shift the later ones, and the chapter with id n must remain at index n - 1.
        if (sizes[i])
            chapter->setTextSource(prefix, *sizes[i]);
        book.chapters.push_back(std::move(chapter));
    }
    // Applied to the finished list, once every chapter has its id.
    ChapterAccess::applyFreeRule(book.id, book.chapters);
}

// Needs the real height of the visible text, so it runs only when the window has its size. The
// title and the footer come after the session, because they show the place it has just restored.
void UIRead::restore() {
    if (m_session)
        m_session->restore(visibleText().height);
    updateChapterTitle();
    updateFooter();
}

// The content moves up as the reader goes on, so its y is the distance already scrolled. A scroll
// view without a viewport of its own is measured by its own node, and without a scroll view both
// values are 0.
VisibleText UIRead::visibleText() const {
    const ScrollRect* view = scroll_view.get();
    const RectTransform* content = view ? view->content() : nullptr;
    const RectTransform* viewport = view ? view->viewport() : nullptr;
    if (!viewport && view)
        viewport = RectTransform::of(view->node());
    return {content ? content->anchoredPosition().y : 0, viewport ? viewport->rect().height : 0};
}

float UIRead::restingTop(float top) const {
    const RectTransform* content = scroll_view ? scroll_view->content() : nullptr;
    // With 5000 units of content and 1200 visible the end is 3800, so a top of 4500 becomes 3800
    // and one of -20 becomes 0. For content shorter than the screen the max gives 0; a negative
    // end would break the rule of std::clamp that the lower bound must not exceed the upper.
    const float end = content ? std::max(0.0f, content->rect().height - visibleText().height) : 0;
    return std::clamp(top, 0.0f, end);
}

// Jumps to a place and ends any scrolling under way, which would otherwise carry the text on from
// there. The result is the top really reached, which can differ from the one asked for.
float UIRead::showTop(float top) {
    ScrollRect* view = scroll_view.get();
    RectTransform* content = view ? view->content() : nullptr;
    if (!content)
        return top;
    const float shown = restingTop(top);
    view->stopMovement();
    view->setContentPosition({content->anchoredPosition().x, shown});
    return shown;
}

float UIRead::shiftTop(float top) {
    ScrollRect* view = scroll_view.get();
    const RectTransform* content = view ? view->content() : nullptr;
    if (!content)
        return top;
    const float shown = restingTop(top);
    // Unlike showTop this does not stop the movement; it passes on only the difference, so from
    // 2000 to 2300 the content is shifted by 300.
    view->shiftContent({0, shown - content->anchoredPosition().y});
    return shown;
}

bool UIRead::inMotion() const {
    const ScrollRect* view = scroll_view.get();
    // True while a finger drags the text and also while it still glides after being let go.
    return view && (view->isDragging() || view->velocity() != Vec2::zero());
}

void UIRead::updateChapterTitle() {
    // The conditional yields a pointer of its own, which the reference keeps alive to the end of
    // the function. Without a session or a tracked chapter the title falls back to chapter 1.
    const std::shared_ptr<Chapter>& tracked = m_session ? m_session->trackedChapter() : nullptr;
    setText(chapter_title, chapterTitle(tracked ? tracked->id : 1));
}

// Repaints the whole window from the current theme. Without a ThemeKit it stops before anything is
// coloured, the rows included.
void UIRead::SetThemeColor() {
    const ThemeColor current = ThemeManager::getCurrentThemeColor();
    const ReaderTheme& theme = ReaderTheme::of(current);
    const ThemeKit* kit = node()->getComponent<ThemeKit>();
    if (!kit) {
        Debug::LogError("UIRead: the window has no ThemeKit");
        return;
    }
    setColor(kit->background.get(), theme.background);
    setColor(kit->bottom_background.get(), theme.bottomBackground);
    setColor(kit->bottom_line.get(), theme.bottomLine);
    setSprite(kit->btn_close.get(), theme.closeSprite);
    // Only the rows in m_laidOut are painted, which keeps a change of theme cheap in a long book.
    // A row that joins the set later does not get its colours from this call.
    for (const size_t index : m_laidOut)
        themeRow(*m_rows[index], theme);
    if (const ChapterKit* end = m_endRow ? m_endRow->getComponent<ChapterKit>() : nullptr)
        setColor(end->title.get(), theme.text);
    setColor(kit->title.get(), theme.text);
    setColor(progress_footer.get(), theme.footer);
    setSprite(kit->btn_choose_chapter.get(), theme.chapterSprite);
    setSprite(kit->btn_change_theme.get(), theme.themeSprite);
    setSprite(kit->btn_change_font_size.get(), theme.fontSprite);
    // Listening and automatic scrolling are optional components, which colour their own controls.
    if (ReaderListen* listen = node()->getComponent<ReaderListen>())
        listen->applyTheme(theme);
    if (ReaderAutoScroll* autoScroll = node()->getComponent<ReaderAutoScroll>())
        autoScroll->applyTheme(theme);
    // The size labels' colours depend on the theme's bar.
    updateFontSizeSwitch();
}

void UIRead::themeRow(const ChapterKit& row, const ReaderTheme& theme) const {
    setColor(row.title.get(), theme.text);
    setColor(row.content.get(), theme.text);
    setColor(row.turn_auto_text.get(), theme.autoUnlockText);
    setSprite(row.mask.get(), theme.maskSprite);
}

// All labels are set to the plain colour first and then the current one is highlighted, so at most
// one stands out.
void UIRead::updateFontSizeSwitch() {
    const ReaderTheme& theme = ReaderTheme::of(ThemeManager::getCurrentThemeColor());
    const Ref<Node>* buttons[] = {&btn_small, &btn_medium, &btn_large};
    for (const Ref<Node>* button : buttons)
        if (Node* label = controlTarget(*button))
            setColor(label->getComponent<Text>(), theme.sizeLabel);
    const int32_t level = static_cast<int32_t>(ThemeManager::getCurrentFontSizeLevel());
    // Levels count from 1 in the order of the array: level 2 is buttons[1], the medium one. A
    // level outside 1 to 3 highlights nothing, and the check keeps the index inside the array.
    if (level >= 1 && level <= 3)
        if (Node* label = controlTarget(*buttons[level - 1]))
            setColor(label->getComponent<Text>(), theme.currentSizeLabel);
}

// Works like the size switch, but shows and hides marks instead of colouring labels; the array has
// to stay in the order of the theme numbers.
void UIRead::updateThemeColorSwitch() {
    const Ref<Node>* buttons[] = {&btn_white, &btn_yellow, &btn_black};
    for (const Ref<Node>* button : buttons)
        if (Node* mark = controlTarget(*button))
            mark->setActive(false);
    const int32_t theme = static_cast<int32_t>(ThemeManager::getCurrentThemeColor());
    if (theme >= 1 && theme <= 3)
        if (Node* mark = controlTarget(*buttons[theme - 1]))
            mark->setActive(true);
}

void UIRead::Start() {
    UIWindow::Start();
    init();
}

void UIRead::init() {
    // The bottom bar is hidden with the samples only until its place has been set further down,
    // where it is shown again.
    for (const Ref<Node>* hidden : {&chapter_sample, &chapter_split_sample, &chapter_end_sample,
                                    &font_size_panel, &theme_color_panel, &bottom_bar})
        setShown(*hidden, false);
    // The text itself is among the buttons, because a tap on it shows or hides the bars. A node
    // added here needs a branch in OnBtnClick.
    for (const Ref<Node>* button :
         {&btn_close, &btn_money, &btn_font, &btn_small, &btn_medium, &btn_large, &btn_theme, &btn_white,
          &btn_yellow, &btn_black, &btn_choose_chapter, &scroll_content})
        if (Node* target = button->get())
            Tool::GetTouch(target, true)->end = [this](PointerEvent& event) { OnBtnClick(event); };
    if (ReaderListen* listen = node()->getComponent<ReaderListen>())
        listen->attach(*this);
    if (ReaderAutoScroll* autoScroll = node()->getComponent<ReaderAutoScroll>())
        autoScroll->attach(*this);
    showBalance();
    hideSecondPanels();
    // The window opens with both bars in place, and the edges of the text are set to match before
    // the rows are measured.
    setBarRest(barHeight, 0);
    setTextBottom(barHeight);
    setTitleShown(1);
    setShown(bottom_bar, true);

    // ShowUI laid the rows out before the window had its size; now that it
    // has, the rows are measured again and the book opens where it was left,
    // its title right from this first frame.
    if (const Canvas* canvas = Canvas::of(node()))
        canvas->fitToScreen();
    // Comes after the canvas has been fitted, as the height of a row depends on its width, and
    // before restoring, as the saved place is found among the measured rows.
    remeasureRows();
    restore();

    // A timer that is still running is stopped first, so that only one saves the position.
    if (saveCor)
        stopRoutine(saveCor);
    saveCor = startRoutine(SavePositionTimer());
    EventBus& bus = EventBus::instance();
    bus.add(MyEvent::CHANGE_MONEY, this, &UIRead::OnMoneyChange);
    bus.add(MyEvent::CHANGE_FONT_SIZE, this, &UIRead::OnFontSizeChange);
    bus.add(MyEvent::CHANGE_THEME_COLOR, this, &UIRead::OnThemeColorChange);
}

void UIRead::OnDestroy() {
    UIWindow::OnDestroy();
    if (saveCor)
        stopRoutine(saveCor);
    saveCor = {};
    EventBus& bus = EventBus::instance();
    bus.remove(MyEvent::CHANGE_MONEY, this, &UIRead::OnMoneyChange);
    bus.remove(MyEvent::CHANGE_FONT_SIZE, this, &UIRead::OnFontSizeChange);
    bus.remove(MyEvent::CHANGE_THEME_COLOR, this, &UIRead::OnThemeColorChange);
    // The recorder goes before the session, as in ShowUI, so nothing more is recorded while the
    // session is being taken down.
    m_recorder.reset();
    m_session.reset();
    // The chapters and the texts read belong to this opening; the next one
    // builds its own.
    if (m_book)
        m_book->chapters.clear();
}

void UIRead::showBalance() {
    setText(money_text, std::to_string(UserData::getTicket()));
}

void UIRead::OnMoneyChange(int, const Args&) {
    showBalance();
}

// The buttons only store the new level; the text changes here, on the event. New letter sizes
// change the height of the rows, so they have to be measured again afterwards.
void UIRead::OnFontSizeChange(int key, const Args&) {
    if (key != static_cast<int>(MyEvent::CHANGE_FONT_SIZE))
        return;
    for (const size_t index : m_laidOut)
        if (Text* text = m_rows[index]->content.get())
            text->setFontSize(ThemeManager::getChapterFontSize());
    remeasureRows();
}

void UIRead::OnThemeColorChange(int key, const Args&) {
    if (key != static_cast<int>(MyEvent::CHANGE_THEME_COLOR))
        return;
    Debug::Log("准备修改主题色为" + ReaderTheme::name(ThemeManager::getCurrentThemeColor()));
    SetThemeColor();
}

bool UIRead::barShown() const {
    // A bar that is sliding out still counts as shown, since it is switched off only at the end of
    // its slide.
    return isShown(bottom_bar);
}

// Closes the panels but leaves the height of the bar alone; the slide that callers start next sets
// it back.
void UIRead::hideSecondPanels() {
    setShown(font_size_panel, false);
    setShown(theme_color_panel, false);
    hidePlayerPanels();
}

void UIRead::hidePlayerPanels() {
    if (ReaderListen* listen = node()->getComponent<ReaderListen>())
        listen->showPanel(false);
    if (ReaderAutoScroll* autoScroll = node()->getComponent<ReaderAutoScroll>())
        autoScroll->showPanel(false);
}

void UIRead::setBarRest(float height, float y) {
    if (RectTransform* bar = RectTransform::of(bottom_bar.get())) {
        bar->setSizeDelta({bar->sizeDelta().x, height});
        bar->setAnchoredPosition({bar->anchoredPosition().x, y});
    }
}

// The footer rests on the bar's top edge (on the screen's when the bar is
// away) and the text ends on the footer, so the footer is never covered.
void UIRead::setTextBottom(float bottom) {
    if (RectTransform* footer = RectTransform::of(progress_footer ? progress_footer->node() : nullptr))
        footer->setAnchoredPosition({footer->anchoredPosition().x, bottom});
    // Only the bottom edge is moved here; the top edge belongs to setTitleShown.
    if (RectTransform* view = RectTransform::of(scroll_view ? scroll_view->node() : nullptr))
        view->setOffsetMin({0, bottom + footerHeight});
}

// The title bar slides up out of sight as `shown` goes from 1 to 0, and the
// text's top edge follows it, up to a margin at the top of the screen; the
// text moves with the edge, as the bottom bar leaves its own lines in place.
void UIRead::setTitleShown(float shown) {
    if (RectTransform* bar = RectTransform::of(title_bar.get()))
        bar->setAnchoredPosition({bar->anchoredPosition().x, (1 - shown) * titleBarHeight});
    // With a title bar of 150 and a margin of 50, shown 1 puts the edge 150 below the top of the
    // screen, 0.5 puts it at 100 and 0 at 50, so the text never quite touches the top.
    if (RectTransform* view = RectTransform::of(scroll_view ? scroll_view->node() : nullptr))
        view->setOffsetMax({0, -(immersiveTopMargin + (titleBarHeight - immersiveTopMargin) * shown)});
}

void UIRead::updateFooter() {
    if (!m_session)
        return;
    const ReadingProgress now = m_footer.progress(*m_session, ReadingPace::wordsPerMinute());
    // The text is set only when the progress has changed, which spares the label needless work.
    if (now == m_shownProgress)
        return;
    m_shownProgress = now;
    setText(progress_footer, now.text());
}

// An open panel makes the bar taller, and the footer and the end of the text rise by the same
// amount, so neither is covered.
void UIRead::OnSecondPanelShow(bool show) {
    const float height = show ? barWithPanelHeight : barHeight;
    if (RectTransform* bar = RectTransform::of(bottom_bar.get()))
        bar->setSizeDelta({bar->sizeDelta().x, height});
    setTextBottom(height);
}

void UIRead::SliderAction(float ActTime, Node* go, bool open, std::function<void()> action) {
    RectTransform* bar = RectTransform::of(go);
    if (!bar) {
        Debug::LogError("UIRead: there is no bar to slide");
        return;
    }
    // The running slide has to stop first, or two of them would pull the bars in different
    // directions.
    m_barSlide.kill();
    if (open && !go->activeSelf())
        go->setActive(true);
    const int from = open ? -static_cast<int>(barHeight) : 0;
    const int to = open ? 0 : -static_cast<int>(barHeight);
    // This also takes the bar back to its plain height after a font or theme panel, which is why
    // the handlers that close such a panel need no OnSecondPanelShow(false).
    setBarRest(barHeight, static_cast<float>(from));
    setTextBottom(static_cast<float>(from) + barHeight);
    // With a barHeight of 200 the value runs from -200 to 0 on opening. At -50 the text ends above
    // a line at 150 and three quarters of the title bar are showing; closing runs the same way
    // backwards.
    setTitleShown(static_cast<float>(from) / barHeight + 1);
    m_barValue = from;
    // The title bar slides with the bottom bar, on the same value.
    m_barSlide = Tweens::to([this] { return m_barValue; },
                            [this, bar = Ref<RectTransform>(bar)](int value) {
                                m_barValue = value;
                                if (RectTransform* rect = bar.get())
                                    rect->setAnchoredPosition({rect->anchoredPosition().x, float(value)});
                                setTextBottom(static_cast<float>(value) + barHeight);
                                setTitleShown(static_cast<float>(value) / barHeight + 1);
                            },
                            to, ActTime)
                     .setTarget(this)
                     .onComplete([action = std::move(action), open, bar = Ref<Node>(go)] {
                         // The action runs while the bar is still active; after closing, the bar
                         // is switched off so that barShown answers false.
                         if (action)
                             action();
                         if (!open)
                             setShown(bar, false);
                     });
}

void UIRead::OnBtnClick(PointerEvent& event) {
    Node* pressed = event.pointerPress.get();
    Debug::Log("点击了按钮" + (pressed ? pressed->name() : std::string()));
    // Until ShowUI has accepted a book there is nothing to act on, and closing reads the book and
    // the session without further checks.
    if (!pressed || !m_book)
        return;
    if (pressed == btn_close.get()) {
        closeReader();
    } else if (pressed == btn_money.get()) {
        UIManager::OpenUI("UIShop", Args{fly_to_icon, money_text});
    } else if (pressed == scroll_content.get()) {
        // While the text glides by itself, a tap pauses it or goes on, with the bars.
        if (ReaderAutoScroll* autoScroll = node()->getComponent<ReaderAutoScroll>();
            autoScroll && autoScroll->on()) {
            autoScroll->tapText();
            // tapText deals with the bars itself, so the usual slide below must not run as well.
            return;
        }
        hideSecondPanels();
        SliderAction(slideSeconds, bottom_bar.get(), !barShown());
    } else if (pressed == btn_choose_chapter.get()) {
        // The chapter list works on this reader's own session, so a jump or an unlock made there
        // takes effect in this window.
        UIManager::OpenUI("UIChapter", Args{session()});
        hideSecondPanels();
        SliderAction(slideSeconds, bottom_bar.get(), false);
    } else if (pressed == btn_font.get()) {
        updateFontSizeSwitch();
        setShown(font_size_panel, !isShown(font_size_panel));
        setShown(theme_color_panel, false);
        hidePlayerPanels();
        // Asks for the state after the switch: opening makes the bar tall, and a second press on
        // the same button makes it plain again. The other panels have been closed, so they never
        // share the space.
        OnSecondPanelShow(isShown(font_size_panel));
    } else if (pressed == btn_small.get() || pressed == btn_medium.get() || pressed == btn_large.get()) {
        const FontSizeLevel level = pressed == btn_small.get()    ? FontSizeLevel::SMALL
                                    : pressed == btn_medium.get() ? FontSizeLevel::MEDIUM
                                                                  : FontSizeLevel::LARGE;
        ThemeManager::setCurrentFontSizeLevel(level);
        updateFontSizeSwitch();
        setShown(font_size_panel, false);
        // Picking a size also puts the bars away, so the reader sees the text in its new size at
        // once.
        SliderAction(slideSeconds, bottom_bar.get(), false);
        AppflyerManager::ChangeFontSize(static_cast<int32_t>(ThemeManager::getCurrentFontSizeLevel()));
    } else if (pressed == btn_theme.get()) {
        updateThemeColorSwitch();
        setShown(theme_color_panel, !isShown(theme_color_panel));
        setShown(font_size_panel, false);
        hidePlayerPanels();
        OnSecondPanelShow(isShown(theme_color_panel));
    } else if (pressed == btn_white.get() || pressed == btn_yellow.get() || pressed == btn_black.get()) {
        const ThemeColor theme = pressed == btn_white.get()    ? ThemeColor::WHITE
                                 : pressed == btn_yellow.get() ? ThemeColor::YELLOW
                                                               : ThemeColor::BLACK;
        // Only the choice is stored here; the window is repainted by OnThemeColorChange.
        ThemeManager::setCurrentThemeColor(theme);
        updateThemeColorSwitch();
        setShown(theme_color_panel, false);
        SliderAction(slideSeconds, bottom_bar.get(), false);
        AppflyerManager::ChangeTheme(static_cast<int32_t>(ThemeManager::getCurrentThemeColor()));
    }
}

// Saving comes first, because UPDATE_COVER makes the hall read the saved chapter again and show it
// on the book's row.
void UIRead::closeReader() {
    SaveReadPosition();
    EventBus::instance().send(MyEvent::UPDATE_COVER);
    const std::shared_ptr<Chapter>& tracked = m_session->trackedChapter();
    AppflyerManager::ExitBook(m_book->id, tracked ? tracked->id : 1);
    // The end of the book is reported only from its last chapter and only when that has been paid
    // for: of 20 chapters, closing at 19 reports just the exit.
    if (tracked && tracked->id >= m_book->maxChapter && tracked->havePay)
        AppflyerManager::ReadLast(m_book->id);
    // Closing comes last, since the lines above still need the book and the session, which
    // OnDestroy clears or lets go.
    CloseUI();
}
