/*
 * Shows messages one at a time in a single alert window. ShowAlert opens the window directly when
 * no alert is open and nothing waits; otherwise a message that is not a repeat joins the static
 * queue s_waiting. Answering through doAction or cancel takes the next message from that queue and
 * opens the same class again, which UIManager turns into another ShowUI on the open window. With
 * an empty queue the window closes instead.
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

#include <algorithm>

VELNOR_COMPONENT(UIAlert, inherits<UIWindow>(), field("content", &UIAlert::content),
                 field("btn_ok", &UIAlert::btn_ok), field("btn_ok_small", &UIAlert::btn_ok_small),
                 field("btn_cancel", &UIAlert::btn_cancel), method("doAction", &UIAlert::doAction),
                 method("cancel", &UIAlert::cancel));

void UIAlert::ShowAlert(std::string msg, bool showCancel, std::function<void()> callback) {
    WaitManager::EndWait();
    UIAlert* open = UIManager::GetWindow<UIAlert>();
    // A message with a callback skips this test, since dropping it would lose its action.
    if (!callback && (open || !s_waiting.empty()) && isShownOrWaiting(msg, showCancel)) {
        Debug::Log("UIAlert: \"" + msg + "\" is on screen or waiting already");
        return;
    }
    if (open || !s_waiting.empty()) {
        // Appending before showNext keeps the order: with B left behind and C arriving, B opens
        // and C waits.
        s_waiting.push_back({std::move(msg), showCancel, std::move(callback)});
        // An alert closed by other means left its waiting messages behind.
        if (!open)
            showNext();
        return;
    }
    UIManager::OpenUI<UIAlert>(Args{std::move(msg), showCancel}, std::move(callback));
}

bool UIAlert::isShownOrWaiting(const std::string& msg, bool showCancel) {
    const auto same = [&](const Message& message) {
        return !message.action && message.text == msg && message.showCancel == showCancel;
    };
    if (std::any_of(s_waiting.begin(), s_waiting.end(), same))
        return true;
    const UIAlert* open = UIManager::GetWindow<UIAlert>();
    return open && !open->ok_action && open->showCancel == showCancel && open->content &&
           open->content->text() == msg;
}

void UIAlert::ShowUI(const Args& paramArr, std::function<void()> callback) {
    Debug::Log("Alert ShowUI paramArr=" + BoxedText::of(paramArr));
    if (paramArr.empty())
        Debug::LogError("UIAlert: shown without a message");
    if (Text* text = content.get())
        text->setText(paramArr.empty() ? std::string() : BoxedText::of(paramArr[0]));
    // The window is reused from message to message, so the flag must not carry over from the last
    // one.
    showCancel = false;
    if (paramArr.size() >= 2) {
        // The pointer form of any_cast yields null for another type instead of throwing.
        if (const bool* cancel = std::any_cast<bool>(&paramArr[1]))
            showCancel = *cancel;
        else
            Debug::LogError("UIAlert: the second argument is not a bool: " + BoxedText::of(paramArr[1]));
    }
    ok_action = std::move(callback);
    WindowParts::setShown(btn_ok, !showCancel);
    WindowParts::setShown(btn_ok_small, showCancel);
    WindowParts::setShown(btn_cancel, showCancel);
    WaitManager::EndWait();
}

void UIAlert::doAction() {
    // Taken out first: the message's action belongs to it alone.
    const std::function<void()> action = std::exchange(ok_action, nullptr);
    // An alert closed by its action may be gone already, or may linger until the frame ends; the
    // reference covers the first case and the GetWindow check below the second.
    const Ref<UIAlert> self = this;
    if (action)
        action();
    // The action may have closed this alert and opened another.
    if (self && UIManager::GetWindow<UIAlert>() == this)
        showNextOrClose();
}

void UIAlert::cancel() {
    ok_action = nullptr;
    showNextOrClose();
}

void UIAlert::showNextOrClose() {
    if (s_waiting.empty())
        CloseUI();
    else
        showNext();
}

void UIAlert::showNext() {
    // The queue must not be empty here, which both callers ensure. The entry is removed before the
    // window opens, so ShowUI runs with this message no longer counted as waiting.
    Message next = std::move(s_waiting.front());
    s_waiting.pop_front();
    UIManager::OpenUI<UIAlert>(Args{std::move(next.text), next.showCancel}, std::move(next.action));
}

bool UIAlert::OnKey(const KeyPress& press) {
    if (!press.isBack())
        return true;
    if (showCancel)
        cancel();
    else
        doAction();
    return true;
}
