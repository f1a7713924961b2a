#pragma once

#include "engine/core/Node.h"
#include "ui/framework/BoxedText.h"
#include "ui/framework/UIWindow.h"

#include <string>
#include <vector>

// Windows that write what happens to them into a journal that outlives them:
// "show <first argument> unattached|attached", "start", "destroy".
inline std::vector<std::string> g_journal;

class ProbeWindow : public UIWindow {
public:
    void ShowUI(const Args& paramArr, std::function<void()> callback) override {
        g_journal.push_back("show " + (paramArr.empty() ? std::string() : BoxedText::of(paramArr[0])) +
                            (node()->parent() ? " attached" : " unattached"));
        lastCallback = std::move(callback);
    }

    std::function<void()> lastCallback;

protected:
    void Start() override {
        UIWindow::Start();
        g_journal.push_back("start");
    }
    void OnDestroy() override {
        UIWindow::OnDestroy();
        g_journal.push_back("destroy");
    }
};

// Opened through a template of its own: the manager tells it from ProbeWindow.
class ProbeChild : public ProbeWindow {};

// Its template sets m_IsCache.
class KeptWindow : public ProbeWindow {};
