/*
 * Supplies the default behaviour of windows: Back closes them through UIManager, and their event
 * handlers are removed with them.
 */
#include "ui/framework/UIWindow.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/ui/KeyInput.h"
#include "ui/framework/EvtDispatcher.h"
#include "ui/framework/UIManager.h"

#include <typeindex>

VELNOR_COMPONENT(UIWindow, field("m_CanvasLevel", &UIWindow::m_CanvasLevel),
                 field("m_IsCache", &UIWindow::m_IsCache), method("CloseUI", &UIWindow::CloseUI));

void UIWindow::ShowUI(const Args&, std::function<void()>) {}

void UIWindow::CloseUI() {
    // The dynamic type, so a derived window closes its own class and not UIWindow.
    UIManager::CloseUI(typeid(*this));
}

bool UIWindow::OnKey(const KeyPress& press) {
    return press.isBack() && OnBack();
}

bool UIWindow::OnBack() {
    CloseUI();
    return true;
}

void UIWindow::RegisterEvent(EvtType type, EvtDispatcherLite::Handler handler) {
    if (m_RegistedEvent.contains(type))
        return;
    // The dispatcher gets a copy and the window keeps the other. Copies share one function and
    // compare equal, which lets OnDestroy remove exactly this entry.
    EvtDispatcher::Register(type, handler);
    m_RegistedEvent.emplace(type, std::move(handler));
}

void UIWindow::Start() {
    m_IsShow = true;
}

void UIWindow::OnDestroy() {
    for (const auto& [type, handler] : m_RegistedEvent)
        EvtDispatcher::Remove(type, handler);
}
