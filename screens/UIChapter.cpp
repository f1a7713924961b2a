#include "screens/UIChapter.h"

#include "core/Book.h"
#include "core/Chapter.h"
#include "core/ChapterKit.h"
#include "core/GameData.h"
#include "core/MyEvent.h"
#include "core/ThemeKit.h"
#include "economy/CToolsUtil.h"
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
#include "screens/UIRead.h"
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

} // namespace

void UIChapter::Start() {
    UIWindow::Start();
    init();
}

void UIChapter::init() {
    setShown(select_chapter_sample, false);
    setClick(btn_money, [this](PointerEvent& event) { OnBtnClick(event); });
    showBalance();
    ensureReaderStartPositions();
    initChapterList();
    SetThemeColor();
    showCurrentRow();
    EventBus& bus = EventBus::instance();
    bus.add(MyEvent::CHANGE_MONEY, this, &UIChapter::OnMoneyChange);
    bus.add(MyEvent::UNLOCK_CHAPTER, this, &UIChapter::OnUnlockChapter);
}

void UIChapter::OnDestroy() {
    UIWindow::OnDestroy();
    EventBus& bus = EventBus::instance();
    bus.remove(MyEvent::CHANGE_MONEY, this, &UIChapter::OnMoneyChange);
    bus.remove(MyEvent::UNLOCK_CHAPTER, this, &UIChapter::OnUnlockChapter);
}

void UIChapter::ensureReaderStartPositions() {
    UIRead* reader = UIManager::GetWindow<UIRead>();
    if (!reader || reader->_haveInitChapterStartPos)
        return;
    reader->calcChapterStartPos();
    reader->updateChapterTitle();
}

void UIChapter::initChapterList() {
    Node* content = chapter_scroll_content.get();
    Node* sample = select_chapter_sample.get();
    const std::shared_ptr<Book>& book = GameData::currentBook;
    if (!content || !sample || !sample->getComponent<ChapterKit>()) {
        Debug::LogError("UIChapter: the template has no chapter_scroll_content or no "
                        "select_chapter_sample with a ChapterKit");
        return;
    }
    for (size_t i = 0; i < content->childCount(); ++i)
        content->child(i)->setActive(false);
    MonoExtension::DestroyChildren(content);
    if (!book) {
        Debug::LogError("UIChapter: there is no book open in the reader");
        return;
    }
    const ListTheme& theme = currentTheme();
    const std::vector<std::shared_ptr<Chapter>>& chapters = book->chapters;
    for (size_t i = 0; i < chapters.size(); ++i) {
        const std::shared_ptr<Chapter>& chapter = chapters[i];
        if (!chapter->chapterContent)
            continue;
        Node* row = instantiate(sample);
        auto* kit = row->getComponent<ChapterKit>();
        chapter->chapterKitInChapterList = kit;
        setText(kit->title, "Chapter " + std::to_string(i + 1));
        const bool locked = chapter->needPay && !chapter->havePay;
        const std::weak_ptr<Chapter> weak = chapter;
        const Ref<UIChapter> self = this;
        if (chapter == GameData::currentViewChapter) {
            setColor(kit->title.get(), theme.currentRowTitle);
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
            setClick(row, [self](PointerEvent&) {
                if (UIChapter* list = self.get())
                    list->CloseUI();
            });
        } else {
            showPart(kit->background.get(), false);
            showPart(kit->percentText.get(), false);
            setColor(kit->title.get(), theme.rowTitle);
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
        if (isShown(kit->btn_unlock) && isShown(kit->lock_icon))
            setClick(kit->btn_unlock, [self, weak](PointerEvent&) {
                const std::shared_ptr<Chapter> target = weak.lock();
                if (UIChapter* list = self.get(); list && target)
                    list->requestUnlock(target);
            });
        showPart(kit->up_line.get(), i == 0);
        showPart(kit->down_line.get(), true);
        row->setParent(content);
        if (RectTransform* rect = RectTransform::of(row))
            rect->setLocalScale({1, 1});
        row->setActive(true);
    }
}

int32_t UIChapter::calcReadPercent(const Chapter& chapter) const {
    const Node* content = GameData::read_scroll_content.get();
    const RectTransform* rect = RectTransform::of(content);
    const int32_t y = rect ? static_cast<int32_t>(rect->anchoredPosition().y) : 0;
    // The offset is in UI units of the reader's canvas, and so is its height;
    // the screen's height in pixels differs from it on most screens.
    const Canvas* canvas = Canvas::of(content);
    const int32_t height = static_cast<int32_t>(canvas ? canvas->size().y : Canvas::designHeight);
    const int32_t bottom = y + height;
    if (bottom < chapter.startPosY)
        return 0;
    if (bottom < chapter.startPosY + chapter.contentHeight)
        return static_cast<int32_t>(static_cast<float>(bottom - chapter.startPosY) /
                                    static_cast<float>(chapter.contentHeight) * 100.0f);
    return 100;
}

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
    const std::shared_ptr<Chapter>& current = GameData::currentViewChapter;
    const ChapterKit* kit = current ? current->chapterKitInChapterList.get() : nullptr;
    RectTransform* content = RectTransform::of(chapter_scroll_content.get());
    ScrollRect* view = scrollViewOf(chapter_scroll_content.get());
    if (!kit || !content || !view)
        return;
    if (const Canvas* canvas = Canvas::of(node()))
        canvas->fitToScreen();
    LayoutRebuilder::forceRebuild(RectTransform::of(node()));
    const RectTransform* row = RectTransform::of(kit->node());
    const RectTransform* viewport = view->viewport() ? view->viewport() : RectTransform::of(view->node());
    const float visible = viewport->rect().height;
    const float top = std::fabs(row->anchoredPosition().y);
    const float centred = top - (visible - row->rect().height) / 2;
    const float end = std::max(0.0f, content->rect().height - visible);
    content->setAnchoredPosition({content->anchoredPosition().x, std::clamp(centred, 0.0f, end)});
}

void UIChapter::jumpTo(const Chapter& chapter) {
    if (RectTransform* content = RectTransform::of(GameData::read_scroll_content.get())) {
        // A reader still gliding would carry the text on past the chapter.
        if (ScrollRect* view = scrollViewOf(content->node()))
            view->setVelocity(Vec2::zero());
        content->setAnchoredPosition({0, static_cast<float>(chapter.startPosY)});
    }
    if (const std::shared_ptr<Book>& book = GameData::currentBook)
        AppflyerManager::ChooseChapter(book->id, chapter.id);
    CloseUI();
}

void UIChapter::requestUnlock(const std::shared_ptr<Chapter>& chapter) {
    if (GameData::haveLockBefore(*chapter)) {
        UIAlert::ShowAlert("Please unlock the previous chapters first");
        return;
    }
    GameData::currentUnlockChapter = chapter;
    UIManager::OpenUI<UIUnlock>(Args{chapter, fly_to_icon, money_text});
}

void UIChapter::OnUnlockChapter(int, const Args& param) {
    const auto* unlocked = param.empty() ? nullptr : std::any_cast<std::shared_ptr<Chapter>>(&param[0]);
    if (!unlocked || !*unlocked) {
        Debug::LogError("UIChapter: UNLOCK_CHAPTER without a chapter: " + BoxedText::of(param));
        return;
    }
    updateLockInChapterList(**unlocked);
}

void UIChapter::updateLockInChapterList(const Chapter& chapter) {
    const ChapterKit* kit = chapter.chapterKitInChapterList.get();
    if (!kit)
        return;
    const bool unlocked = chapter.needPay && chapter.havePay;
    if (&chapter == GameData::currentViewChapter.get()) {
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

void UIChapter::OnMoneyChange(int, const Args&) {
    showBalance();
}
