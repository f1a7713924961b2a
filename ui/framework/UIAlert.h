#pragma once

#include "engine/core/Object.h"
#include "ui/framework/UIWindow.h"

#include <cstdint>
#include <functional>
#include <string>

class Node;
class Text;

// One message with an OK button, or with OK and Cancel, and an optional
// action that confirming runs. There is at most one alert: showing another
// while one is open re-shows the open one, dropping its earlier action.
// Showing an alert ends the wait overlay. Its template binds the OK buttons to
// doAction and Cancel to CloseUI.
class UIAlert : public UIWindow {
public:
    Ref<Text> content;
    std::function<void()> ok_action;
    bool showCancel = false;
    // The one-button form's OK, and the two-button form's OK and Cancel.
    Ref<Node> btn_ok;
    Ref<Node> btn_ok_small;
    Ref<Node> btn_cancel;

    static void ShowAlert(std::string msg, bool showCancel = false, std::function<void()> callback = {});

    // [message, show Cancel (bool, optional)] and the confirm action.
    void ShowUI(const Args& paramArr, std::function<void()> callback) override;
    // Runs the confirm action, then closes the alert, unless the action has
    // shown an alert of its own: that one stays on screen.
    void doAction();
    // The alert is modal: it takes every key. Back is its Cancel, or its one
    // button when it has no Cancel.
    bool OnKey(const KeyPress& press) override;

private:
    // Counts the messages shown, so that confirming can tell whether its
    // action showed another.
    uint64_t m_shownCount = 0;
};
