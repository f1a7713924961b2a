#pragma once

#include "engine/core/Object.h"
#include "ui/framework/UIWindow.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

class Node;
class Text;

// One message with an OK button, or with OK and Cancel, and an optional
// action that confirming runs. There is at most one alert window; messages
// shown while it is open wait behind the one on screen, each with its own
// action, and come up in the order they were shown as the user answers each.
// Nothing shown replaces a message or its action. Showing an alert ends the
// wait overlay. Its template binds the OK buttons to doAction and Cancel to
// cancel.
class UIAlert : public UIWindow {
public:
    Ref<Text> content;
    std::function<void()> ok_action;
    bool showCancel = false;
    // The one-button form's OK, and the two-button form's OK and Cancel.
    Ref<Node> btn_ok;
    Ref<Node> btn_ok_small;
    Ref<Node> btn_cancel;

    // Shows the message, or queues it behind the one on screen. A message
    // without an action that is on screen or waiting already, in the same
    // form, is not queued again.
    static void ShowAlert(std::string msg, bool showCancel = false, std::function<void()> callback = {});
    // The messages waiting behind the one on screen.
    static size_t waitingCount() { return s_waiting.size(); }
    // Drops the waiting messages, as a new run starts without them.
    static void clearWaiting() { s_waiting.clear(); }

    // [message, show Cancel (bool, optional)] and the confirm action.
    void ShowUI(const Args& paramArr, std::function<void()> callback) override;
    // Runs the confirm action, then shows the next waiting message (one the
    // action showed included) or closes the alert.
    void doAction();
    // Leaves the message without its action, then shows the next or closes.
    void cancel();
    // The alert is modal: it takes every key. Back is its Cancel, or its one
    // button when it has no Cancel.
    bool OnKey(const KeyPress& press) override;

private:
    struct Message {
        std::string text;
        bool showCancel = false;
        std::function<void()> action;
    };
    static bool isShownOrWaiting(const std::string& msg, bool showCancel);
    void showNextOrClose();
    // Shows the first waiting message, in the open alert or a new one.
    static void showNext();

    static inline std::deque<Message> s_waiting;
};
