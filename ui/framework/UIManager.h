#pragma once

#include "engine/core/Args.h"
#include "engine/core/ClassName.h"
#include "engine/core/Object.h"
#include "ui/framework/UIWindow.h"

#include <cassert>
#include <functional>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

class Node;
struct KeyPress;

// Opens windows by class, at most one of a class at a time, and closes them.
//
// Opening a class that is open re-shows that window with the new arguments.
// Opening a class whose closed window was kept (m_IsCache) revives the kept
// one. Otherwise the class's template, named by UIPrefabDic, is instantiated
// and its window component gets ShowUI before it is attached to its layer of
// the UI root. Every open returns the window re-attached to its layer with its
// local position, rotation and scale reset. Window classes are found by their
// registered component names, so every window class registers itself.
class UIManager {
public:
    using Callback = std::function<void()>;

    // `paramArr` and `callback` go to the window's ShowUI unchanged;
    // `parentLayer`, when given, replaces the window's own layer. Null when
    // the class has no template or its template cannot be loaded.
    template <class T>
    static T* OpenUI(const Args& paramArr = {}, Callback callback = {}, Node* parentLayer = nullptr) {
        static_assert(std::is_base_of_v<UIWindow, T>);
        UIWindow* window = OpenUI(className<T>(), paramArr, std::move(callback), parentLayer);
        assert(!window || typeid(*window) == typeid(T));
        return static_cast<T*>(window);
    }
    // The same for a class named by its registered name, for openers that do
    // not see the class.
    static UIWindow* OpenUI(std::string_view windowClass, const Args& paramArr = {}, Callback callback = {},
                            Node* parentLayer = nullptr);

    // The open window whose class is exactly T.
    template <class T>
    static T* GetWindow() {
        return static_cast<T*>(GetWindow(typeid(T)));
    }
    static UIWindow* GetWindow(std::type_index windowType);

    // Closes the first open window whose class is exactly the given one:
    // hides it when it is kept (m_IsCache), else destroys it at the end of the
    // frame. Does nothing when none is open.
    template <class T>
    static void CloseUI() {
        CloseUI(typeid(T));
    }
    static void CloseUI(std::type_index windowType);

    // The open windows that are shown, the one drawn on top first.
    static std::vector<Ref<UIWindow>> TopmostFirst();
    // Offers a key press to the shown windows, topmost first, until one uses it.
    static void HandleKey(const KeyPress& press);

    // The open windows in the order they were opened, and the closed windows
    // kept hidden, at most one per class. Windows destroyed by other means
    // drop out of both.
    static inline std::vector<Ref<UIWindow>> s_lisWindows;
    static inline std::vector<Ref<UIWindow>> s_lisCacheWindows;
};
