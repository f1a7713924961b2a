/*
 * Fills the home screen once and then keeps it in step with saved data. Start calls init, which
 * hides the panels, gives the buttons one shared handler, makes a row per book and only then
 * subscribes to the event bus. Each book remembers its row's CoverKit, and through it the progress
 * labels are rewritten when covers change. A tap on a cover reaches showBookDetail, which refills
 * the single detail panel and sets currentBook, the book that the auto-unlock switch then writes
 * to. OnBack closes what lies on top, one layer at a time.
 */
#include "screens/UIHall.h"

#include "core/Book.h"
#include "core/BookManager.h"
#include "core/CategoryKit.h"
#include "core/CoverKit.h"
#include "core/IGlobal.h"
#include "core/MyEvent.h"
#include "economy/CToolsUtil.h"
#include "economy/LocalSaveManager.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/device/UrlOpener.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Instantiate.h"
#include "engine/res/Resources.h"
#include "engine/text/Utf16.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "platform/AppflyerManager.h"
#include "platform/Native.h"
#include "screens/DetailHeader.h"
#include "screens/HallCoverRow.h"
#include "screens/StoreRecoveryAlert.h"
#include "ui/framework/BoxedText.h"
#include "ui/framework/OpenFailed.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/UiSettings.h"
#include "ui/framework/WindowParts.h"
#include "ui/widgets/ButtonAction.h"
#include "ui/widgets/HyperlinkText.h"
#include "ui/widgets/Touch.h"

#include <algorithm>
#include <string>
#include <vector>

VELNOR_COMPONENT(UIHall, inherits<UIWindow>(), field("btn_sidebar", &UIHall::btn_sidebar),
                 field("btn_money", &UIHall::btn_money), field("btn_terms", &UIHall::btn_terms),
                 field("btn_about", &UIHall::btn_about), field("btn_feedback", &UIHall::btn_feedback),
                 field("btn_stats", &UIHall::btn_stats), field("cover_sample", &UIHall::cover_sample),
                 field("book_scroll_content", &UIHall::book_scroll_content),
                 field("side_bar", &UIHall::side_bar), field("mask", &UIHall::mask),
                 field("about", &UIHall::about), field("terms_panel", &UIHall::terms_panel),
                 field("terms_panel_btn_terms", &UIHall::terms_panel_btn_terms),
                 field("terms_panel_btn_privacy", &UIHall::terms_panel_btn_privacy),
                 field("book_detail_panel", &UIHall::book_detail_panel),
                 field("fly_to_icon", &UIHall::fly_to_icon), field("money_text", &UIHall::money_text),
                 field("ver", &UIHall::ver), field("time", &UIHall::time),
                 field("book_group", &UIHall::book_group), field("ActTime", &UIHall::ActTime),
                 method("OnCoverAutoUnlock", &UIHall::OnCoverAutoUnlock));

namespace {

constexpr const char* kEllipsis = "…";

} // namespace

// The base class starts first, so init works on a window that is already set up.
void UIHall::Start() {
    UIWindow::Start();
    init();
}

void UIHall::init() {
    for (const Ref<Node>* panel : {&side_bar, &mask, &cover_sample, &about, &terms_panel, &book_detail_panel})
        WindowParts::setShown(*panel, false);
    // One handler serves all these nodes and tells them apart by the node pressed, so a button
    // added here also needs its branch in OnBtnClick. Nodes missing from the template are skipped.
    for (const Ref<Node>* button :
         {&btn_sidebar, &btn_money, &btn_terms, &btn_about, &mask, &terms_panel_btn_terms,
          &terms_panel_btn_privacy, &btn_feedback, &btn_stats})
        if (Node* node = button->get())
            Tool::GetTouch(node, true)->end = [this](PointerEvent& event) { OnBtnClick(event); };
    if (const Node* panel = about.get()) {
        std::vector<HyperlinkText*> links;
        panel->getComponentsInChildren(links, true);
        for (HyperlinkText* link : links)
            link->setMailFailed([](const std::string& address) { OpenFailed::mail(address)(); });
    }
    fillBooks();
    if (LocalSaveManager::isFirstRun())
        AppflyerManager::FirstRun();
    AppflyerManager::EnterGame();
    WindowParts::setText(money_text, std::to_string(UserData::getTicket()));
    WindowParts::setText(ver, IGlobal::appVer);
    // The handlers are registered with this, so each add here needs its matching remove in
    // OnDestroy. They come after the labels and rows have been filled, since the handlers rewrite
    // those.
    EventBus::instance().add(MyEvent::CHANGE_MONEY, this, &UIHall::OnMoneyChange);
    EventBus::instance().add(MyEvent::UPDATE_TIMER, this, &UIHall::OnTimerChange);
    EventBus::instance().add(MyEvent::UPDATE_COVER, this, &UIHall::OnCoverChange);
    Native::CallNative("QueryOrder");
    StoreRecoveryAlert::showOnce();
}

void UIHall::fillBooks() {
    Node* sample = cover_sample.get();
    Node* content = book_scroll_content.get();
    if (!sample || !content) {
        Debug::LogError(
            "UIHall: the template has no cover_sample or book_scroll_content; the list stays empty");
        return;
    }
    const std::shared_ptr<const Sprite> placeholder = HallCoverRow::coverPlaceholder();
    for (const std::shared_ptr<Book>& book : BookManager::books) {
        // The copy is filled before it gets its parent, and is switched on last because the sample
        // it comes from is hidden.
        Node* copy = instantiate(sample);
        auto* kit = copy->getComponent<CoverKit>();
        // Every row is copied from the same sample, so one copy without a kit means that the
        // others would lack it too, and the whole loop ends here.
        if (!kit) {
            Debug::LogError("UIHall: cover_sample has no CoverKit; the list stays empty");
            Node::destroy(copy);
            return;
        }
        // updateReadedChapterNum finds the row through this reference, so it has to be set before
        // the call after the loop.
        book->coverKitInHall = kit;
        // Until its picture is decoded, and for good when it is missing, a
        // cover shows the template's placeholder.
        if (Image* pic = kit->pic.get())
            pic->setPicture(book->coverName, pic->sprite() ? pic->sprite() : placeholder);
        // Long titles end with "…" rather than running out of their box.
        if (Text* title = kit->bookName.get())
            SetTextWithEllipsis(title, book->name);
        HallCoverRow::placeChapter(*kit);
        // The expand arrow appears only when the description was really cut: a text that fits, or
        // a row without a description, gets none. Rows start collapsed, so the shrink arrow starts
        // hidden.
        const bool cut = kit->desc && SetTextWithEllipsis(kit->desc.get(), book->desc);
        WindowParts::setShown(kit->expand_arrow, cut);
        WindowParts::setShown(kit->shrink_arrow, false);
        HallCoverRow::wire(std::make_shared<HallCoverRow>(kit, book, this));
        copy->setParent(content);
        copy->setActive(true);
        RectTransform::of(copy)->setLocalScale({1, 1});
        copy->addComponent<ButtonAction>();
    }
    updateReadedChapterNum();
}

void UIHall::updateReadedChapterNum() {
    for (const std::shared_ptr<Book>& book : BookManager::books) {
        const CoverKit* kit = book->coverKitInHall.get();
        // A book may have no row, for instance when fillBooks stopped early; it is passed over and
        // the others are still updated.
        if (!kit || !kit->chapter)
            continue;
        const int32_t readChapter = LocalSaveManager::getBookIntValue(book->id, "readChapter", 0);
        // Nothing saved, or a saved 0, is shown as the first chapter: with 20 chapters, 0 gives
        // "Chapter 1 of 20" and 5 gives "Chapter 5 of 20".
        const int32_t shown = readChapter <= 0 ? 1 : readChapter;
        kit->chapter->setText("Chapter " + std::to_string(shown) + " of " + std::to_string(book->maxChapter));
    }
}

// Works by trial: the text is set, measured and set again until it fits, so the widget is left
// holding the result.
bool UIHall::SetTextWithEllipsis(Text* text, const std::string& value) {
    text->setText(value);
    // The count is taken from the text just set, so the whole value has to be put in first.
    // Lengths are in UTF-16 units, not bytes: the three bytes of "…" count as one.
    const int32_t visible = text->visibleCharacterCount();
    if (visible >= utf16Length(value))
        return false;
    // One character fewer than fit, then the ellipsis. Where the ellipsis
    // would wrap onto a line below the box, fewer still, so that the cut is
    // always seen; a box too small for one character keeps only the ellipsis.
    for (int32_t kept = std::max(visible - 1, 0);; --kept) {
        // With 100 units of which 40 are visible, the first try keeps 39 and adds "…", 40 in all.
        // If the box then shows fewer than 40, 38 are tried, and so on. The loop ends at 0 at the
        // latest, where the text is "…" alone.
        text->setText(std::string(utf16Prefix(value, kept)) + kEllipsis);
        if (kept == 0 || text->visibleCharacterCount() >= utf16Length(text->text()))
            return true;
    }
}

// The same panel serves every book, so whatever depends on the book is set again here. Texts and
// category chips go in before the layout is rebuilt, as the sizes follow from them.
void UIHall::showBookDetail(HallCoverRow& row) {
    const std::shared_ptr<Book>& book = row.book();
    Debug::Log("点击了书封面" + std::to_string(book->id) + "," + book->name);
    Node* panelNode = book_detail_panel.get();
    CoverKit* panel = panelNode ? panelNode->getComponent<CoverKit>() : nullptr;
    if (!panel) {
        Debug::LogError("UIHall: book_detail_panel has no CoverKit");
        return;
    }
    panelNode->setActive(true);
    // OnCoverAutoUnlock saves to currentBook, so it has to name the book whose switch is on
    // screen.
    currentBook = book;
    // The picture is taken over from the tapped row, together with its placeholder, rather than
    // looked up again by name.
    if (Image* pic = panel->pic.get())
        if (const Image* shown = row.kit() ? row.kit()->pic.get() : nullptr)
            pic->setPicture(shown->picture(), shown->placeholder());
    WindowParts::setText(panel->bookName, book->name);
    WindowParts::setText(panel->desc, book->desc);
    // Assigning replaces the callback of the book shown before, so that play opens the one on
    // display now.
    if (Node* play = panel->btn_play.get())
        Tool::GetTouch(play, true)->end = row.detailPlayCallback();
    // Only a saved 1 means on; a book without a saved value starts with the switch off.
    book->autoUnlock = LocalSaveManager::getBookIntValue(book->id, "autoUnlock", 0) == 1;
    // Showing the saved state is not a change by the user: it is neither
    // saved again nor reported.
    if (Toggle* toggle = panel->check_auto_unlock.get())
        toggle->setIsOnWithoutNotify(book->autoUnlock);
    fillCategories(*book, *panel);
    refreshDetailLayout(*panel);
    DetailHeader::arrange(*panel);
}

void UIHall::fillCategories(const Book& book, const CoverKit& panel) {
    Node* sample = panel.book_category_sample.get();
    Node* group = panel.category_group.get();
    if (!sample || !group)
        return;
    sample->setActive(false);
    // The chips of the last book shown are used again: destroyed ones would
    // stay children until the end of the frame, where every layout pass walks
    // them, so that a burst of taps on covers took time growing with its square.
    size_t used = 0;
    for (; used < book.categoryArr.size(); ++used) {
        // After a book with five categories, one with three rewrites the first three chips and
        // hides the other two. A later book with six reuses all five and makes just one more.
        Node* chip = used < group->childCount() ? group->child(used) : nullptr;
        if (!chip) {
            chip = instantiate(sample);
            chip->setParent(group);
        }
        if (auto* kit = chip->getComponent<CategoryKit>()) {
            WindowParts::setText(kit->title, book.categoryArr[used]);
            // The first category has the one background and the rest have the other.
            WindowParts::setShown(kit->background, used == 0);
            WindowParts::setShown(kit->background2, used != 0);
        }
        chip->setActive(true);
    }
    // Hidden, the others take no room in the layout and are not drawn.
    for (size_t i = used; i < group->childCount(); ++i)
        group->child(i)->setActive(false);
}

void UIHall::refreshDetailLayout(const CoverKit& panel) {
    Node* desc = panel.desc ? panel.desc->node() : nullptr;
    // Both parts are switched off and on again, so they end up shown whatever their state was
    // before.
    WindowParts::setShown(panel.full_mask, false);
    if (desc)
        desc->setActive(false);
    WindowParts::setShown(panel.full_mask, true);
    if (desc)
        desc->setActive(true);
    const Node* group = book_group.get();
    if (!group)
        return;
    // The fitters take their sizes from the new texts and chips, so this has to follow the
    // filling. Hidden nodes are included in the rebuild.
    std::vector<ContentSizeFitter*> fitters;
    group->getComponentsInChildren(fitters, true);
    for (ContentSizeFitter* fitter : fitters)
        LayoutRebuilder::forceRebuild(RectTransform::of(fitter->node()), HiddenNodes::Include);
}

// Saves the switch under the book's id, as the 1 or 0 that showBookDetail reads back, and reports
// the change. A missing toggle counts as off, and with no book chosen nothing is saved.
void UIHall::OnCoverAutoUnlock(Toggle* toggle) {
    const bool on = toggle && toggle->isOn();
    Debug::Log(std::string("勾选=") + (on ? "True" : "False"));
    if (!currentBook)
        return;
    LocalSaveManager::saveBookIntValue(currentBook->id, "autoUnlock", on ? 1 : 0);
    currentBook->autoUnlock = on;
    if (currentBook->autoUnlock)
        AppflyerManager::OpenAutoUnlock(currentBook->id);
    else
        AppflyerManager::CloseAutoUnlock(currentBook->id);
}

void UIHall::OnBtnClick(PointerEvent& event) {
    Node* pressed = event.pointerPress.get();
    Debug::Log("点击了按钮" + (pressed ? pressed->name() : std::string()));
    // This also keeps a null press from matching a button that the template left unset, whose
    // reference would compare equal to it.
    if (!pressed)
        return;
    if (pressed == btn_sidebar.get()) {
        SliderAction(side_bar.get(), true);
    } else if (pressed == btn_money.get()) {
        UIManager::OpenUI("UIShop", Args{fly_to_icon, money_text});
    } else if (pressed == btn_terms.get()) {
        WindowParts::setShown(terms_panel, true);
    } else if (pressed == btn_stats.get()) {
        UIManager::OpenUI("UIStats");
    } else if (pressed == btn_about.get()) {
        WindowParts::setShown(about, true);
    } else if (pressed == mask.get()) {
        closeSideBar();
    } else if (pressed == terms_panel_btn_terms.get()) {
        openPage(UiSettings::licenseUrl);
    } else if (pressed == terms_panel_btn_privacy.get()) {
        openPage(UiSettings::privacyUrl);
    } else if (pressed == btn_feedback.get()) {
        CToolsUtil::GotoEmail(UiSettings::supportEmail, feedbackSubject, "",
                              OpenFailed::mail(UiSettings::supportEmail));
    }
}

// True means that the press was used up here; false leaves it to the caller. Each press closes one
// layer only.
bool UIHall::OnBack() {
    const auto shown = [](const Ref<Node>& part) { return part && part->activeSelf(); };
    // Drawn over one another in this order, the topmost first.
    for (const Ref<Node>* panel : {&about, &terms_panel}) {
        if (shown(*panel)) {
            WindowParts::setShown(*panel, false);
            return true;
        }
    }
    // The mask stands for the side menu: it is shown when the menu starts to open and hidden as
    // soon as it starts to close. A second press during the slide out therefore goes on to the
    // detail panel.
    if (shown(mask)) {
        closeSideBar();
        return true;
    }
    if (shown(book_detail_panel)) {
        WindowParts::setShown(book_detail_panel, false);
        return true;
    }
    return false;
}

void UIHall::closeSideBar() {
    WindowParts::setShown(mask, false);
    // The menu is switched off only when its slide ends, or it would vanish at once instead of
    // sliding. The callback holds its own reference to the bar and does not touch the window.
    SliderAction(side_bar.get(), false, [bar = side_bar] { WindowParts::setShown(bar, false); });
}

void UIHall::openPage(const char* address) {
    // The opener logs a refusal or a failure itself; the user is told of a failure.
    (void)UrlOpener::open(address, OpenFailed::page(address));
}

void UIHall::openReader(const std::shared_ptr<Book>& book) {
    UIManager::OpenUI("UIRead", Args{book});
}

void UIHall::SliderAction(Node* panel, bool open, std::function<void()> completion) {
    RectTransform* rect = RectTransform::of(panel);
    if (!rect) {
        Debug::LogError("UIHall: there is no panel to slide");
        return;
    }
    // The first slide of a panel creates its entry in the map. The old slide is stopped before
    // anything is moved, because it would go on moving the same panel, and a closing one would
    // hide the panel that has just been opened.
    Tweener& slide = m_slides[panel->instanceId()];
    slide.kill();
    const float offScreen = -slideWidth(panel);
    if (open) {
        if (!panel->activeSelf())
            panel->setActive(true);
        WindowParts::setShown(mask, true);
        // Opening starts from off screen each time, while closing starts wherever the panel
        // stands. On a canvas 1080 units wide, x runs from -1080 to 0 on opening and ends at -1080
        // on closing; y is kept.
        rect->setAnchoredPosition({offScreen, rect->anchoredPosition().y});
        slide = UiTweens::anchorPosX(rect, 0, ActTime).setSnapping();
    } else {
        slide = UiTweens::anchorPosX(rect, offScreen, ActTime);
    }
    if (completion)
        slide.onComplete(std::move(completion));
}

float UIHall::slideWidth(const Node* panel) {
    const Canvas* canvas = Canvas::of(panel);
    // A panel that is not on a canvas falls back to the design width.
    return canvas ? canvas->size().x : Canvas::designWidth;
}

// The event's arguments are ignored; the balance is read afresh from the user's data.
void UIHall::OnMoneyChange(int, const Args&) {
    WindowParts::setText(money_text, std::to_string(UserData::getTicket()));
}

void UIHall::OnTimerChange(int, const Args& param) {
    // This form of any_cast gives null on another type instead of throwing or converting, so a
    // plain int of 60 is refused as well.
    const int64_t* seconds = param.empty() ? nullptr : std::any_cast<int64_t>(&param[0]);
    if (!seconds) {
        Debug::LogError("UIHall: UPDATE_TIMER without a 64-bit count of seconds: " + BoxedText::of(param));
        return;
    }
    WindowParts::setText(time, CToolsUtil::GetTimeStr4(*seconds));
}

// The reader sends this event when it closes, after saving its place, so the rows pick up the new
// chapter.
void UIHall::OnCoverChange(int, const Args&) {
    updateReadedChapterNum();
}

// Takes back the three subscriptions made in init, so that the bus does not call a window that is
// gone.
void UIHall::OnDestroy() {
    UIWindow::OnDestroy();
    EventBus::instance().remove(MyEvent::CHANGE_MONEY, this, &UIHall::OnMoneyChange);
    EventBus::instance().remove(MyEvent::UPDATE_TIMER, this, &UIHall::OnTimerChange);
    EventBus::instance().remove(MyEvent::UPDATE_COVER, this, &UIHall::OnCoverChange);
}
