#pragma once

#include "engine/ui/Hook.h"

#include <utility>

// A multicast callback of the widgets: a widget adds its own function beside
// the ones already there (add), while the owner of the callback replaces them
// all by assignment. An empty callback does nothing when called.
template <class... Args>
class Callback : public Hook<Args...> {
public:
    using typename Hook<Args...>::Function;

    // Replaces every function by `function`; an empty one leaves none.
    Callback& operator=(Function function) {
        this->clear();
        if (function)
            this->add(std::move(function));
        return *this;
    }

    void operator()(Args... args) { this->invoke(args...); }
};
