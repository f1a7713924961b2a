/*
 * Carries one chapter purchase from the opener's arguments to the session. ShowUI stores what it
 * is given, Start wires the button and the balance line, and a press goes through OnBtnClick to
 * unlock(), which asks canUnlock before it calls the session's unlock. The session is held weakly,
 * so the dialog does not keep it alive and has to lock it at each use. The CHANGE_MONEY listener
 * lives from Start to OnDestroy.
 */
#include "screens/UIUnlock.h"

#include "core/Book.h"
#include "core/Chapter.h"
#include "core/MyEvent.h"
#include "economy/ReadingSession.h"
#include "economy/ThemeManager.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Text.h"
#include "platform/AppflyerManager.h"
#include "screens/DialogTheme.h"
#include "ui/framework/BoxedText.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/WindowParts.h"
#include "ui/widgets/Touch.h"

#include <string>

// Just these two fields are registered by name; the chapter, the session and the opener's icon and
// text arrive through ShowUI.
VELNOR_COMPONENT(UIUnlock, inherits<UIWindow>(), field("btn_unlock", &UIUnlock::btn_unlock),
                 field("balance_text", &UIUnlock::balance_text));

namespace {

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so a short list
// or a wrongly typed entry yields an empty T. The stored type must match exactly: a
// shared_ptr<ReadingSession> is not found as a weak_ptr.
template <class T>
T argument(const Args& paramArr, size_t index) {
    if (index < paramArr.size())
        if (const T* value = std::any_cast<T>(&paramArr[index]))
            return *value;
    return T{};
}

} // namespace

void UIUnlock::ShowUI(const Args& paramArr, std::function<void()>) {
    chapter = argument<std::shared_ptr<Chapter>>(paramArr, 0);
    fly_to_icon = argument<Ref<Node>>(paramArr, 1);
    money_text = argument<Ref<Text>>(paramArr, 2);
    m_session = argument<std::weak_ptr<ReadingSession>>(paramArr, 3);
    // A missing icon or balance text is not reported here. After this error the fields stay empty,
    // and unlock() tests them again.
    if (!chapter || m_session.expired())
        Debug::LogError("UIUnlock: ShowUI needs the chapter to unlock and its book's session, not " +
                        BoxedText::of(paramArr));
}

void UIUnlock::Start() {
    UIWindow::Start();
    // The reader's theme buttons are under the dialog: the theme cannot change while it is open.
    DialogTheme::of(ThemeManager::getCurrentThemeColor()).apply(*node());
    if (Node* button = btn_unlock.get())
        Tool::GetTouch(button, true)->end = [this](PointerEvent& event) { OnBtnClick(event); };
    // The listener reports later changes only, so the first balance is written here.
    showBalance();
    EventBus::instance().add(MyEvent::CHANGE_MONEY, this, &UIUnlock::OnMoneyChange);
}

void UIUnlock::OnDestroy() {
    UIWindow::OnDestroy();
    EventBus::instance().remove(MyEvent::CHANGE_MONEY, this, &UIUnlock::OnMoneyChange);
}

void UIUnlock::OnBtnClick(PointerEvent& eventData) {
    Node* pressed = eventData.pointerPress.get();
    Debug::Log("点击了按钮" + (pressed ? pressed->name() : std::string()));
    if (pressed && pressed == btn_unlock.get())
        unlock();
}

void UIUnlock::unlock() {
    const std::shared_ptr<ReadingSession> session = m_session.lock();
    if (!chapter || !session) {
        Debug::LogError("UIUnlock: there is no chapter of an open book to unlock");
        return;
    }
    switch (session->canUnlock(*chapter)) {
    case ReadingSession::UnlockResult::Unlocked:
        break;
    case ReadingSession::UnlockResult::NotEnoughTickets:
        UIAlert::ShowAlert("You have not enough tickets, buy tickets now?", true,
                           [self = Ref<UIUnlock>(this), icon = fly_to_icon, text = money_text] {
                               // The icon and text are captured by value because this runs when
                               // the alert is answered, by which time the dialog may be gone;
                               // hence also the null test before CloseUI.
                               UIManager::OpenUI("UIShop", Args{icon, text});
                               if (UIUnlock* dialog = self.get())
                                   dialog->CloseUI();
                           });
        return;
    case ReadingSession::UnlockResult::EarlierLocked:
        // The openers ask for the earlier chapters before they open the dialog.
        UIAlert::ShowAlert("Please unlock the previous chapters first");
        return;
    default:
        // Unlocked under the dialog, by auto-unlock or another window: it is paid for.
        CloseUI();
        return;
    }
    // Reported with the balance from before the unlock, once the unlock is stored.
    const AttributionParameters report =
        AppflyerManager::unlockChapterParameters(session->book()->id, chapter->id);
    // The session decides again here, so the event is sent only for an unlock it confirms; the
    // dialog closes either way.
    if (session->unlock(chapter) == ReadingSession::UnlockResult::Unlocked)
        AppflyerManager::SendEvent("unlock_chapter", report);
    CloseUI();
}

void UIUnlock::OnMoneyChange(int, const Args&) {
    showBalance();
}

void UIUnlock::showBalance() {
    WindowParts::setText(balance_text, std::to_string(UserData::getTicket()));
}
