/*
 * Keeps windows on two lists, open and kept, and moves them between the two. OpenUI looks for the
 * class on the open list, then among the kept windows, and otherwise builds one from its template;
 * in each case the window gets ShowUI before it is attached to its layer. CloseUI takes a window
 * off the open list and either destroys it or hides it for reuse. Both lists are purged of
 * destroyed windows before they are searched. Keys are offered to the shown windows in reverse
 * draw order.
 */
#include "ui/framework/UIManager.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/KeyInput.h"
#include "ui/framework/MonoExtension.h"
#include "ui/framework/ResLoader.h"
#include "ui/framework/UIPrefabDic.h"
#include "ui/framework/UIRoot.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace {

// The registered class of that name, if it is a window class.
const ComponentClass* windowClassNamed(std::string_view name) {
    const ComponentClass* named = ComponentRegistry::instance().find(name);
    // The walk goes up the bases but returns the class that was asked for; a registered component
    // that does not descend from UIWindow gives null.
    for (const ComponentClass* c = named; c; c = c->base())
        if (c->type() == typeid(UIWindow))
            return named;
    return nullptr;
}

bool isOfClass(const Ref<UIWindow>& window, std::type_index windowType) {
    // typeid on the dereferenced window gives its dynamic class, so a window of a derived class
    // does not match its base.
    return window && std::type_index(typeid(*window.get())) == windowType;
}

// Drops the windows that were destroyed without the manager.
void forgetDestroyed(std::vector<Ref<UIWindow>>& windows) {
    // A node due for destruction still exists until the frame ends, so it counts as gone already;
    // otherwise GetWindow could hand out a dying window.
    std::erase_if(windows,
                  [](const Ref<UIWindow>& window) { return !window || window->node()->destroyPending(); });
}

// The kept window of the class, shown again and back on the open list.
UIWindow* revive(std::type_index windowType) {
    forgetDestroyed(UIManager::s_lisCacheWindows);
    auto& cache = UIManager::s_lisCacheWindows;
    const auto kept = std::find_if(cache.begin(), cache.end(), [&](const Ref<UIWindow>& window) {
        return isOfClass(window, windowType);
    });
    if (kept == cache.end())
        return nullptr;
    // Copied out first, because erase invalidates the iterator.
    UIWindow* window = kept->get();
    cache.erase(kept);
    UIManager::s_lisWindows.push_back(window);
    window->node()->setActive(true);
    return window;
}

// Instantiates the class's template and hands the new window its arguments.
UIWindow* create(std::string_view windowClass, const ComponentClass* componentClass, const Args& paramArr,
                 UIManager::Callback callback) {
    const auto path = UIPrefabDic::UIPrefabs.find(windowClass);
    if (path == UIPrefabDic::UIPrefabs.end()) {
        Debug::LogError("未找到" + std::string(windowClass));
        return nullptr;
    }
    // The class is null when the name is unregistered or not a window class. The template is
    // checked first, so a name lacking both is reported as a missing template.
    if (!componentClass) {
        Debug::LogError("未找到窗口类" + std::string(windowClass));
        return nullptr;
    }
    Node* node = ResLoader::LoadFromAll("Prefab/UI/" + path->second);
    if (!node)
        return nullptr;
    auto* window = static_cast<UIWindow*>(componentClass->findOn(*node));
    if (!window) {
        Debug::Log("没挂组件");
        window = static_cast<UIWindow*>(componentClass->addTo(*node));
        assert(window && "a registered window class can be created");
    }
    // Listed before ShowUI, so that a GetWindow call made from inside it finds this window.
    UIManager::s_lisWindows.push_back(window);
    Debug::Log("调用ShowUI");
    window->ShowUI(paramArr, std::move(callback));
    return window;
}

// The node's place in draw order: its sibling indices from its root down.
// A node drawn later compares greater.
std::vector<int> drawPlace(const Node* node) {
    std::vector<int> place;
    for (; node; node = node->parent())
        place.push_back(node->siblingIndex());
    // For a window at index 1 under a node at index 2 under a root at index 0, the loop collects
    // 1, 2, 0 and the reversal gives {0, 2, 1}. That compares greater than {0, 1, 5}, and also
    // greater than its own parent's {0, 2}.
    std::reverse(place.begin(), place.end());
    return place;
}

} // namespace

std::vector<Ref<UIWindow>> UIManager::TopmostFirst() {
    forgetDestroyed(s_lisWindows);
    std::vector<std::pair<std::vector<int>, UIWindow*>> shown;
    // A window can be open yet inactive, itself or through a parent; such a window gets no keys.
    for (const Ref<UIWindow>& window : s_lisWindows)
        if (window->node()->activeInHierarchy())
            shown.emplace_back(drawPlace(window->node()), window.get());
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Ref<UIWindow>> windows;
    for (const auto& [place, window] : shown)
        windows.emplace_back(window);
    return windows;
}

// Every window is checked again at its turn, because an earlier OnKey may have destroyed or hidden
// it and still passed the key on.
void UIManager::HandleKey(const KeyPress& press) {
    // Closing a window takes it off the list; the order was taken before.
    for (const Ref<UIWindow>& window : TopmostFirst())
        if (window && window->node()->activeInHierarchy() && window->OnKey(press))
            return;
}

UIWindow* UIManager::OpenUI(std::string_view windowClass, const Args& paramArr, Callback callback,
                            Node* parentLayer) {
    const ComponentClass* componentClass = windowClassNamed(windowClass);
    UIWindow* window = componentClass ? GetWindow(componentClass->type()) : nullptr;
    if (!window && componentClass)
        window = revive(componentClass->type());
    if (window) {
        window->ShowUI(paramArr, std::move(callback));
        window->m_IsShow = true;
    } else {
        window = create(windowClass, componentClass, paramArr, std::move(callback));
        if (!window)
            return nullptr;
    }
    // Reached by new, revived and already open windows alike, after their ShowUI; a new window was
    // loaded without a parent and gets its layer here.
    Node* parent = parentLayer ? parentLayer : UIRoot::GetCanvas(window->m_CanvasLevel);
    MonoExtension::SetParent2(window->node(), parent, false);
    return window;
}

UIWindow* UIManager::GetWindow(std::type_index windowType) {
    forgetDestroyed(s_lisWindows);
    const auto open =
        std::find_if(s_lisWindows.begin(), s_lisWindows.end(),
                     [&](const Ref<UIWindow>& window) { return isOfClass(window, windowType); });
    return open == s_lisWindows.end() ? nullptr : open->get();
}

void UIManager::CloseUI(std::type_index windowType) {
    UIWindow* window = GetWindow(windowType);
    if (!window)
        return;
    // Off the list before the node is hidden, so that whatever its components
    // do while they are disabled sees the window closed.
    std::erase(s_lisWindows, Ref<UIWindow>(window));
    if (!window->m_IsCache) {
        Node::destroy(window->node());
        return;
    }
    forgetDestroyed(s_lisCacheWindows);
    if (std::none_of(s_lisCacheWindows.begin(), s_lisCacheWindows.end(),
                     [&](const Ref<UIWindow>& kept) { return isOfClass(kept, windowType); }))
        s_lisCacheWindows.push_back(window);
    window->node()->setActive(false);
}
