#pragma once

#include "engine/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

// dynamic_cast for components, remembered per concrete class: whether a
// component of a given concrete class is a T, and where the T lies in it,
// never changes, so after the first look a cast is a short scan of the
// classes seen so far. For the hot paths that ask every component of a tree.
template <class T>
T* componentCast(Component* component) {
    struct Known {
        const std::type_info* type;
        // From the start of the complete object to its T; npos when it is no T.
        std::ptrdiff_t offset;
    };
    static constexpr std::ptrdiff_t npos = PTRDIFF_MIN;
    // Main thread only, as components are.
    static std::vector<Known> known;
    if (!component)
        return nullptr;
    const std::type_info* type = &typeid(*component);
    auto* complete = static_cast<char*>(dynamic_cast<void*>(component));
    for (const Known& entry : known)
        if (entry.type == type)
            return entry.offset == npos ? nullptr : reinterpret_cast<T*>(complete + entry.offset);
    T* cast = dynamic_cast<T*>(component);
    known.push_back({type, cast ? reinterpret_cast<char*>(cast) - complete : npos});
    return cast;
}

template <class T>
const T* componentCast(const Component* component) {
    return componentCast<T>(const_cast<Component*>(component));
}
