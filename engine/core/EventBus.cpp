/*
 * Delivers events on the sender's thread from lists that are copied on every change. Adding and
 * removing build a new list under the mutex and publish it; sending takes the current list under
 * the mutex and calls the listeners after releasing it, so a listener can use the bus without a
 * deadlock. Functions are stored as raw bytes and turned back into a pointer by the thunk of their
 * listener.
 */
#include "engine/core/EventBus.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <fmt/format.h>

// Entries are shared by every list version that holds them. Removal sets the
// flag before the new list is published, so a send still walking an older
// snapshot skips the entry from then on.
struct EventBus::Entry {
    explicit Entry(const Listener& listener)
        : listener(listener) {}

    // Constant, because senders read it without the lock; only the flag below changes once the
    // entry is published.
    const Listener listener;
    std::atomic<bool> removed{false};
};

EventBus::EventBus() = default;
EventBus::~EventBus() = default;

EventBus& EventBus::instance() {
    static EventBus* const s_global = new EventBus();
    return *s_global;
}

void EventBus::add(EventId id, Function function) {
    Listener listener;
    // A null function leaves the thunk null, which addListener reports and rejects.
    if (function) {
        listener.thunk = &callFunction;
        // The bytes after the pointer stay zero, so comparing the whole array amounts to comparing
        // the functions.
        std::memcpy(listener.function.data(), &function, sizeof(function));
    }
    addListener(id.value(), listener);
}

void EventBus::remove(EventId id, Function function) {
    Listener listener;
    listener.thunk = &callFunction;
    std::memcpy(listener.function.data(), &function, sizeof(function));
    removeListener(id.value(), listener);
}

void EventBus::callFunction(void*, const FunctionBytes& function, int key, const Args& args) {
    Function call;
    std::memcpy(&call, function.data(), sizeof(call));
    call(key, args);
}

void EventBus::addListener(int id, const Listener& listener) {
    if (!listener.thunk) {
        Debug::LogError(fmt::format("EventBus: listener for event {} has no owner or no function", id));
        return;
    }
    std::lock_guard lock(m_mutex);
    // Null for an id that has no listeners yet.
    std::shared_ptr<const ListenerList>& list = m_lists[id];
    if (list && std::any_of(list->begin(), list->end(),
                            [&](const auto& entry) { return entry->listener == listener; }))
        return;
    auto next = list ? std::make_shared<ListenerList>(*list) : std::make_shared<ListenerList>();
    next->push_back(std::make_shared<Entry>(listener));
    list = std::move(next);
}

void EventBus::removeListener(int id, const Listener& listener) {
    std::lock_guard lock(m_mutex);
    auto found = m_lists.find(id);
    if (found == m_lists.end())
        return;
    const ListenerList& list = *found->second;
    auto entry =
        std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->listener == listener; });
    if (entry == list.end())
        return;
    (*entry)->removed.store(true, std::memory_order_release);
    if (list.size() == 1) {
        // Erasing the id with its last listener keeps empty lists out of the map.
        m_lists.erase(found);
        return;
    }
    auto next = std::make_shared<ListenerList>();
    next->reserve(list.size() - 1);
    std::copy_if(list.begin(), list.end(), std::back_inserter(*next),
                 [&](const auto& e) { return e != *entry; });
    // Must come last: list and entry refer into the old list, which this assignment may free.
    found->second = std::move(next);
}

void EventBus::removeAll(const void* owner) {
    // Free functions are all stored with a null owner, so a null here would match every one of
    // them.
    if (!owner) {
        Debug::LogError("EventBus: removeAll needs an owner");
        return;
    }
    auto ownedBy = [owner](const auto& entry) { return entry->listener.owner == owner; };
    std::lock_guard lock(m_mutex);
    for (auto it = m_lists.begin(); it != m_lists.end();) {
        const ListenerList& list = *it->second;
        if (std::none_of(list.begin(), list.end(), ownedBy)) {
            ++it;
            continue;
        }
        auto next = std::make_shared<ListenerList>();
        for (const auto& entry : list) {
            if (ownedBy(entry))
                entry->removed.store(true, std::memory_order_release);
            else
                next->push_back(entry);
        }
        if (next->empty()) {
            it = m_lists.erase(it);
        } else {
            it->second = std::move(next);
            ++it;
        }
    }
}

void EventBus::send(EventId id) const {
    send(id, Args{});
}

void EventBus::send(EventId id, const Args& args) const {
    std::shared_ptr<const ListenerList> snapshot;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_lists.find(id.value());
        if (found == m_lists.end())
            return;
        // Sharing the list keeps its entries alive even if a listener removes them from the bus.
        snapshot = found->second;
    }
    for (const auto& entry : *snapshot) {
        // With listeners A, B and C, if A removes B, the snapshot still holds B but this test
        // skips it.
        if (entry->removed.load(std::memory_order_acquire))
            continue;
        const Listener& listener = entry->listener;
        listener.thunk(listener.target, listener.function, id.value(), args);
    }
}
