/*
 * Shows one message and runs an optional action on confirmation. ShowAlert packs the message and
 * the Cancel flag into arguments for UIManager, which hands them to ShowUI on a new or an already
 * open alert. The OK button and the Back key both confirm through doAction, while Cancel closes
 * without running the action.
 */
#include "ui/framework/UIAlert.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/Text.h"
#include "ui/framework/BoxedText.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/WaitManager.h"
#include "ui/framework/WindowParts.h"

VELNOR_COMPONENT(UIAlert, inherits<UIWindow>(), field("content", &UIAlert::content),
                 field("btn_ok", &UIAlert::btn_ok), field("btn_ok_small", &UIAlert::btn_ok_small),
                 field("btn_cancel", &UIAlert::btn_cancel), method("doAction", &UIAlert::doAction));

void UIAlert::ShowAlert(std::string msg, bool showCancel, std::function<void()> callback) {
    UIManager::OpenUI<UIAlert>(Args{std::move(msg), showCancel}, std::move(callback));
}

void UIAlert::ShowUI(const Args& paramArr, std::function<void()> callback) {
    Debug::Log("Alert ShowUI paramArr=" + BoxedText::of(paramArr));
    if (paramArr.empty())
        Debug::LogError("UIAlert: shown without a message");
    if (Text* text = content.get())
        text->setText(paramArr.empty() ? std::string() : BoxedText::of(paramArr[0]));
    // Reset first, because a re-shown alert still holds the flag of its previous message.
    showCancel = false;
    if (paramArr.size() >= 2) {
        if (const bool* cancel = std::any_cast<bool>(&paramArr[1]))
            showCancel = *cancel;
        else
            Debug::LogError("UIAlert: the second argument is not a bool: " + BoxedText::of(paramArr[1]));
    }
    ok_action = std::move(callback);
    ++m_shownCount;
    WindowParts::setShown(btn_ok, !showCancel);
    WindowParts::setShown(btn_ok_small, showCancel);
    WindowParts::setShown(btn_cancel, showCancel);
    // An alert ends the wait, since the overlay would otherwise go on blocking input.
    WaitManager::EndWait();
}

void UIAlert::doAction() {
    // Taken out first: the action may show an alert, which replaces ok_action.
    const std::function<void()> action = std::move(ok_action);
    // A moved-from function has an unspecified value, so it is emptied explicitly and a second
    // confirmation cannot run the action again.
    ok_action = nullptr;
    // If the count is 3 here and the action re-shows this alert, it becomes 4 and the alert stays
    // open.
    const uint64_t shown = m_shownCount;
    // Tested before any member is read again, because the action may have destroyed this alert.
    const Ref<UIAlert> self = this;
    if (action)
        action();
    // An alert the action showed is this one re-shown, or a new one if the
    // action closed this first; either way it is the message now on screen.
    if (self && m_shownCount == shown && UIManager::GetWindow<UIAlert>() == this)
        CloseUI();
}

bool UIAlert::OnKey(const KeyPress& press) {
    if (!press.isBack())
        return true;
    if (showCancel)
        CloseUI();
    else
        doAction();
    return true;
}
