/*
 * Lists the open book's chapters in a window, coloured for the current theme, and lets the reader
 * jump to a chapter or ask to unlock it. ShowUI() has to supply the session before Start() runs
 * init(), which builds a row for each chapter with text, paints the window and scrolls to the
 * tracked chapter. Rows are copies of a sample, found again through m_rows by chapter id. Taps go
 * to the session or open another window; an unlock or a changed balance comes back as an event,
 * which updates one row or the money text without rebuilding the list.
 */
#include "screens/UIChapter.h"

#include "core/Book.h"
#include "core/Chapter.h"
#include "core/ChapterKit.h"
#include "core/GameData.h"
#include "core/MyEvent.h"
#include "core/ThemeKit.h"
#include "economy/CToolsUtil.h"
#include "economy/ReadingSession.h"
#include "economy/ThemeManager.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Instantiate.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "platform/AppflyerManager.h"
#include "screens/ReaderTheme.h"
#include "screens/UIUnlock.h"
#include "ui/framework/BoxedText.h"
#include "ui/framework/MonoExtension.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/WindowParts.h"
#include "ui/widgets/Touch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

VELNOR_COMPONENT(UIChapter, inherits<UIWindow>(),
                 field("chapter_scroll_content", &UIChapter::chapter_scroll_content),
                 field("select_chapter_sample", &UIChapter::select_chapter_sample),
                 field("btn_money", &UIChapter::btn_money), field("fly_to_icon", &UIChapter::fly_to_icon),
                 field("money_text", &UIChapter::money_text));

using WindowParts::setShown;
using WindowParts::setText;

namespace {

// What a theme paints. The current row's title is #C90763 and other titles
// #ABAFB5 where that keeps 4.5:1; on the light sheets the other titles, and
// on the dark one the current title, take the nearest shade that does.
struct ListTheme {
    uint32_t title;
    uint32_t background;
    const char* closeSprite;
    uint32_t currentRowTitle;
    uint32_t rowTitle;
    uint32_t currentRowBackground;
};

constexpr ListTheme kWhite{0x000000, 0xFFFFFF, "cover_btn_back1", 0xC90763, 0x63666D, 0xF2F2F2};
constexpr ListTheme kYellow{0x000000, 0xF9F1DC, "cover_btn_back1", 0xC90763, 0x63666D, 0xFFF8E7};
constexpr ListTheme kBlack{0xCED0D1, 0x15151D, "cover_btn_back3", 0xF26AA8, 0xABAFB5, 0x1B1B23};

const ListTheme& currentTheme() {
    return pickForTheme(ThemeManager::getCurrentThemeColor(), kWhite, kYellow, kBlack);
}

void setColor(Graphic* graphic, uint32_t rgb) {
    if (graphic)
        graphic->setColor(CToolsUtil::parseColorWithoutAlpha(rgb));
}

// A text or image of a row, shown or hidden with its node.
void showPart(const Component* part, bool shown) {
    if (part)
        part->node()->setActive(shown);
}

bool isShown(const Ref<Node>& node) {
    return node && node->activeSelf();
}

// The scroll view that moves this content.
ScrollRect* scrollViewOf(const Node* content) {
    // Climbs from the content to the first view that names it as its own content, so an unrelated
    // scroll view on the way is passed over.
    const RectTransform* rect = RectTransform::of(content);
    for (Node* up = content ? content->parent() : nullptr; rect && up; up = up->parent())
        if (ScrollRect* view = up->getComponent<ScrollRect>(); view && view->content() == rect)
            return view;
    return nullptr;
}

void setClick(const Ref<Node>& node, std::function<void(PointerEvent&)> callback) {
    if (Node* target = node.get())
        Tool::GetTouch(target, true)->end = std::move(callback);
}

// A read chapter's mark follows its title, a little apart from it.
void showReadMark(const ChapterKit& kit, bool read, uint32_t rgb) {
    setShown(kit.read_mark, read);
    RectTransform* mark = RectTransform::of(kit.read_mark.get());
    const Text* title = kit.title.get();
    if (!read || !mark || !title)
        return;
    // A title at 40 that is 150 wide puts the mark at 40 + 150 + 20 = 210, so the title's text
    // must be set before this runs.
    constexpr float kGap = 20;
    const float titleLeft = RectTransform::of(title->node())->anchoredPosition().x;
    mark->setAnchoredPosition({titleLeft + title->preferredWidth() + kGap, mark->anchoredPosition().y});
    setColor(kit.read_mark->getComponent<Image>(), rgb);
}

} // namespace

void UIChapter::ShowUI(const Args& paramArr, std::function<void()>) {
    // The pointer form of any_cast gives null for another type instead of throwing. The match is
    // exact: a shared_ptr here would not be taken for the weak_ptr.
    if (const auto* session =
            paramArr.empty() ? nullptr : std::any_cast<std::weak_ptr<ReadingSession>>(&paramArr[0]))
        m_session = *session;
    if (m_session.expired())
        Debug::LogError("UIChapter: ShowUI needs the open book's session, not " + BoxedText::of(paramArr));
}

void UIChapter::Start() {
    UIWindow::Start();
    init();
}

// The order matters: the rows must exist before showCurrentRow() can measure and scroll to one,
// and the unlock handler joins last, when there are rows for it to update.
void UIChapter::init() {
    setShown(select_chapter_sample, false);
    setClick(btn_money, [this](PointerEvent& event) { OnBtnClick(event); });
    showBalance();
    initChapterList();
    SetThemeColor();
    showCurrentRow();
    EventBus::instance().add(MyEvent::CHANGE_MONEY, this, &UIChapter::OnMoneyChange);
    // The handler lives in the session, which may outlast this window; hence the Ref checked
    // inside it and the handle kept for OnDestroy().
    if (const std::shared_ptr<ReadingSession> session = m_session.lock())
        m_unlockHandle = session->onUnlocked.add([self = Ref<UIChapter>(this)](const auto& chapter) {
            if (UIChapter* list = self.get())
                list->OnUnlockChapter(chapter);
        });
}

void UIChapter::OnDestroy() {
    UIWindow::OnDestroy();
    EventBus::instance().remove(MyEvent::CHANGE_MONEY, this, &UIChapter::OnMoneyChange);
    // A session already gone took its handlers with it, so there is nothing to remove.
    if (const std::shared_ptr<ReadingSession> session = m_session.lock())
        session->onUnlocked.remove(m_unlockHandle);
}

ChapterKit* UIChapter::rowOf(const Chapter& chapter) const {
    // Ids count from 1 and slots from 0: id 3 is slot 2. Id 0 would wrap to a huge index, which
    // the test below rejects.
    const size_t index = static_cast<size_t>(chapter.id) - 1;
    return chapter.id > 0 && index < m_rows.size() ? m_rows[index].get() : nullptr;
}

bool UIChapter::isCurrent(const Chapter& chapter) const {
    const std::shared_ptr<ReadingSession> session = m_session.lock();
    // Compares addresses, not ids: a copy of the tracked chapter is not current.
    return session && session->trackedChapter().get() == &chapter;
}

void UIChapter::initChapterList() {
    Node* content = chapter_scroll_content.get();
    Node* sample = select_chapter_sample.get();
    const std::shared_ptr<ReadingSession> session = m_session.lock();
    if (!content || !sample || !sample->getComponent<ChapterKit>()) {
        Debug::LogError("UIChapter: the template has no chapter_scroll_content or no "
                        "select_chapter_sample with a ChapterKit");
        return;
    }
    for (size_t i = 0; i < content->childCount(); ++i)
        content->child(i)->setActive(false);
    MonoExtension::DestroyChildren(content);
    if (!session) {
        Debug::LogError("UIChapter: there is no book open in the reader");
        return;
    }
    const ListTheme& theme = currentTheme();
    const std::vector<std::shared_ptr<Chapter>>& chapters = session->book()->chapters;
    // One slot per chapter, also for those skipped below, so that slots and titles keep the
    // chapter's own number.
    m_rows.assign(chapters.size(), nullptr);
    for (size_t i = 0; i < chapters.size(); ++i) {
        const std::shared_ptr<Chapter>& chapter = chapters[i];
        if (!chapter->hasText())
            continue;
        Node* row = instantiate(sample);
        auto* kit = row->getComponent<ChapterKit>();
        m_rows[i] = kit;
        setText(kit->title, "Chapter " + std::to_string(i + 1));
        const bool locked = chapter->needPay && !chapter->havePay;
        // Handlers hold the chapter weakly and the window by a checked Ref, so a tap that arrives
        // after either is gone does nothing.
        const std::weak_ptr<Chapter> weak = chapter;
        const Ref<UIChapter> self = this;
        if (isCurrent(*chapter)) {
            setColor(kit->title.get(), theme.currentRowTitle);
            // The current row shows its percentage or, while locked, the unlock mark, never both.
            showPart(kit->percentText.get(), !locked);
            setShown(kit->btn_unlock, locked);
            if (locked) {
                setShown(kit->unlock_icon, false);
                setShown(kit->lock_icon, true);
            }
            setText(kit->percentText, std::to_string(calcReadPercent(*chapter)) + "%");
            setColor(kit->percentText.get(), theme.currentRowTitle);
            showPart(kit->background.get(), true);
            setColor(kit->background.get(), theme.currentRowBackground);
            // This chapter is already being read, so a tap only closes the list.
            setClick(row, [self](PointerEvent&) {
                if (UIChapter* list = self.get())
                    list->CloseUI();
            });
        } else {
            showPart(kit->background.get(), false);
            showPart(kit->percentText.get(), false);
            setColor(kit->title.get(), theme.rowTitle);
            // A paid chapter keeps its mark after unlocking, with the open lock; a free one has
            // none.
            setShown(kit->btn_unlock, chapter->needPay);
            if (chapter->needPay) {
                setShown(kit->unlock_icon, !locked);
                setShown(kit->lock_icon, locked);
            }
            setClick(row, [self, weak](PointerEvent&) {
                const std::shared_ptr<Chapter> target = weak.lock();
                if (UIChapter* list = self.get(); list && target)
                    list->jumpTo(*target);
            });
        }
        // Only a closed lock takes taps of its own. The current chapter can have one too, which is
        // why this stands after both branches.
        if (isShown(kit->btn_unlock) && isShown(kit->lock_icon))
            setClick(kit->btn_unlock, [self, weak](PointerEvent&) {
                const std::shared_ptr<Chapter> target = weak.lock();
                if (UIChapter* list = self.get(); list && target)
                    list->requestUnlock(target);
            });
        showReadMark(*kit, session->isRead(chapter->id), theme.rowTitle);
        // Each row draws the line below it, so only the first needs one above.
        showPart(kit->up_line.get(), i == 0);
        showPart(kit->down_line.get(), true);
        row->setParent(content);
        if (RectTransform* rect = RectTransform::of(row))
            rect->setLocalScale({1, 1});
        row->setActive(true);
    }
}

int32_t UIChapter::calcReadPercent(const Chapter& chapter) const {
    const std::shared_ptr<ReadingSession> session = m_session.lock();
    return session ? session->calcReadPercent(chapter) : 0;
}

// Paints the window's own parts only; the rows took their colours in initChapterList().
void UIChapter::SetThemeColor() {
    const ThemeKit* kit = node()->getComponent<ThemeKit>();
    if (!kit) {
        Debug::LogError("UIChapter: the window has no ThemeKit");
        return;
    }
    const ListTheme& theme = currentTheme();
    setColor(kit->choose_chapter_title.get(), theme.title);
    setColor(kit->choose_chapter_background.get(), theme.background);
    if (Image* close = kit->choose_chapter_btn_close.get()) {
        if (const auto& atlas = GameData::atlas1)
            close->setSprite(atlas->getSprite(theme.closeSprite));
        else
            Debug::LogError(std::string("UIChapter: no sprite atlas for \"") + theme.closeSprite + "\"");
    }
}

void UIChapter::showCurrentRow() {
    const std::shared_ptr<ReadingSession> session = m_session.lock();
    const std::shared_ptr<Chapter> current = session ? session->trackedChapter() : nullptr;
    const ChapterKit* kit = current ? rowOf(*current) : nullptr;
    RectTransform* content = RectTransform::of(chapter_scroll_content.get());
    ScrollRect* view = scrollViewOf(chapter_scroll_content.get());
    if (!kit || !content || !view)
        return;
    // The rows were added in this same pass, so their sizes and places are not known until the
    // layout is rebuilt, and the rebuild needs the canvas at its screen size first.
    if (const Canvas* canvas = Canvas::of(node()))
        canvas->fitToScreen();
    LayoutRebuilder::forceRebuild(RectTransform::of(node()));
    const RectTransform* row = RectTransform::of(kit->node());
    const RectTransform* viewport = view->viewport() ? view->viewport() : RectTransform::of(view->node());
    const float visible = viewport->rect().height;
    const float top = std::fabs(row->anchoredPosition().y);
    // Row top 3000, row height 100 and 1000 visible give 3000 - 450 = 2550. A row near the start
    // gives a negative value, which the clamp turns into 0.
    const float centred = top - (visible - row->rect().height) / 2;
    // A list shorter than the view would give a negative end, and clamp needs its low bound no
    // higher than its high one.
    const float end = std::max(0.0f, content->rect().height - visible);
    content->setAnchoredPosition({content->anchoredPosition().x, std::clamp(centred, 0.0f, end)});
}

// There is no lock check: a locked chapter can be jumped to as well. The window closes even if the
// session has gone.
void UIChapter::jumpTo(const Chapter& chapter) {
    if (const std::shared_ptr<ReadingSession> session = m_session.lock()) {
        session->moveTo(ReadingPlace{chapter.id, 0});
        AppflyerManager::ChooseChapter(session->book()->id, chapter.id);
    }
    CloseUI();
}

void UIChapter::requestUnlock(const std::shared_ptr<Chapter>& chapter) {
    const std::shared_ptr<ReadingSession> session = m_session.lock();
    if (!session)
        return;
    // Chapters are unlocked in order, so an earlier locked one stops the request before the window
    // opens.
    if (session->haveLockBefore(*chapter)) {
        UIAlert::ShowAlert("Please unlock the previous chapters first");
        return;
    }
    // No result is awaited here: the row changes when the session's onUnlocked calls
    // OnUnlockChapter(). The weak m_session is passed, so the arguments do not keep the session
    // alive.
    UIManager::OpenUI<UIUnlock>(Args{chapter, fly_to_icon, money_text, m_session});
}

void UIChapter::OnUnlockChapter(const std::shared_ptr<Chapter>& chapter) {
    updateLockInChapterList(*chapter);
}

// Changes in one row what an unlock affects: the current row swaps its mark for the percentage,
// while another row swaps the closed lock for the open one. A chapter without a row is left alone.
void UIChapter::updateLockInChapterList(const Chapter& chapter) {
    const ChapterKit* kit = rowOf(chapter);
    if (!kit)
        return;
    const bool unlocked = chapter.needPay && chapter.havePay;
    if (isCurrent(chapter)) {
        if (unlocked) {
            showPart(kit->percentText.get(), true);
            setShown(kit->btn_unlock, false);
        }
        setText(kit->percentText, "0%");
        return;
    }
    showPart(kit->percentText.get(), false);
    if (!unlocked)
        return;
    setShown(kit->btn_unlock, true);
    setShown(kit->unlock_icon, true);
    setShown(kit->lock_icon, false);
    // The mark asks for nothing now; a tap on it is a tap on its row.
    if (Node* mark = kit->btn_unlock.get()) {
        Tool::Touch* touch = Tool::GetTouch(mark, true);
        // Drops the request that initChapterList() put there, which would offer to unlock the
        // chapter again.
        touch->end.clear();
        touch->setTrigger(false);
    }
}

void UIChapter::OnBtnClick(PointerEvent& event) {
    if (event.pointerPress.get() == btn_money.get())
        UIManager::OpenUI("UIShop", Args{fly_to_icon, money_text});
}

void UIChapter::showBalance() {
    setText(money_text, std::to_string(UserData::getTicket()));
}

// The event's arguments are not used; the balance is read afresh from UserData.
void UIChapter::OnMoneyChange(int, const Args&) {
    showBalance();
}
