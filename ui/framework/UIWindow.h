#pragma once

#include "engine/core/Args.h"
#include "engine/core/Component.h"
#include "engine/ui/UiKind.h"
#include "ui/framework/CanvasLevel.h"
#include "ui/framework/EvtDispatcherLite.h"

struct KeyPress;

#include <functional>
#include <map>

// The base of every window: the component on the root node of a window's UI
// template that UIManager opens, hands its arguments to and closes.
//
// A window receives the arguments of each open request in ShowUI, which the
// manager calls before the window's first frame; its own set-up runs in its
// first-frame step (Start). A new window is not drawn before that step, so
// nothing half set up is ever seen. Window-event handlers registered through
// RegisterEvent are removed from the shared dispatcher when it is destroyed.
class UIWindow : public Component {
public:
    UIWindow() { addKindBits(UiKind::ShownAfterStart); }

    // The layer the manager attaches the window to; set by the template.
    CanvasLevel m_CanvasLevel = CanvasLevel::Middle;
    // Set by the first-frame step and whenever an open request re-shows the
    // window; never cleared.
    bool m_IsShow = false;
    // Set by the template: closing hides the window instead of destroying it.
    bool m_IsCache = false;

    // The arguments of an open request; the base ignores them.
    virtual void ShowUI(const Args& paramArr, std::function<void()> callback);
    // Closes the first open window of this window's exact class.
    void CloseUI();
    // A key press while this window is the topmost open one; true when the
    // window used it. A window that declines passes the press to the open
    // window beneath it. The base sends Escape and Back to OnBack and declines
    // every other key.
    virtual bool OnKey(const KeyPress& press);
    // Escape or Back: closes what is topmost in the window, or the window
    // itself, as its close button would; false when there is nothing to close.
    // The base closes the window.
    virtual bool OnBack();
    // Registers the handler with the shared dispatcher, at most one per event
    // type: a type this window already holds registers nothing.
    void RegisterEvent(EvtType type, EvtDispatcherLite::Handler handler);

    const std::map<EvtType, EvtDispatcherLite::Handler>& registedEvents() const { return m_RegistedEvent; }

protected:
    // Windows that replace these call the base first.
    void Start() override;
    void OnDestroy() override;

private:
    std::map<EvtType, EvtDispatcherLite::Handler> m_RegistedEvent;
};
