#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// A multicast notification: a small list of functions called in the order
// they were added. A function added while the hook runs is first called by
// the next invoke; one removed (or replaced by assignment) while it runs is
// not called again by it. Listeners add their functions beside the others;
// the hook's owner may replace them all by assigning one function.
template <class... Args>
class Hook {
public:
    using Function = std::function<void(Args...)>;

    // Returns a handle for remove().
    int add(Function function) {
        const int handle = m_nextHandle++;
        m_entries.push_back({handle, std::move(function)});
        return handle;
    }
    void remove(int handle) {
        for (auto& entry : m_entries)
            if (entry.handle == handle)
                entry.function = nullptr;
        compact();
    }
    void clear() {
        for (auto& entry : m_entries)
            entry.function = nullptr;
        compact();
    }

    // Replaces every function by `function`; an empty one leaves none.
    Hook& operator=(Function function) {
        clear();
        if (function)
            add(std::move(function));
        return *this;
    }

    void operator()(Args... args) { invoke(args...); }

    void invoke(Args... args) {
        ++m_depth;
        const size_t count = m_entries.size();
        for (size_t i = 0; i < count; ++i) {
            // Copied: the function may remove itself, or add to the hook, while it runs.
            if (Function function = m_entries[i].function)
                function(args...);
        }
        --m_depth;
        compact();
    }

private:
    struct Entry {
        int handle;
        Function function;
    };

    void compact() {
        if (m_depth == 0)
            std::erase_if(m_entries, [](const Entry& entry) { return !entry.function; });
    }

    std::vector<Entry> m_entries;
    int m_nextHandle = 1;
    int m_depth = 0;
};
