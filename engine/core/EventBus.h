#pragma once

#include "engine/core/Args.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

// An event id. The app names its events with enums; any enum converts, as does
// a plain int, so the bus itself only ever sees ints.
class EventId {
public:
    constexpr EventId(int value)
        : m_value(value) {}
    template <class E>
    requires std::is_enum_v<E>
    constexpr EventId(E value)
        : m_value(static_cast<int>(static_cast<std::underlying_type_t<E>>(value))) {}

    constexpr int value() const { return m_value; }

private:
    int m_value;
};

// Synchronous publish/subscribe keyed by event id. A listener is an owner plus
// a function, and two listeners are equal when both parts are, so adding the
// same (owner, method) twice changes nothing and removal takes exactly that one.
//
// Sending calls the listeners of the id in the order they were added, on the
// sender's thread, all with the same argument array. Listeners may add, remove
// and send from inside a call: a listener added during a send is first called
// by the next send, and one removed during a send is not called again by it.
// Every member may be called from any thread.
//
// A remove on one thread cannot interrupt a call that another thread has
// already begun; an owner that other threads send to must outlive those sends.
class EventBus {
public:
    using Function = void (*)(int key, const Args& args);
    template <class C>
    using Method = void (C::*)(int key, const Args& args);

    EventBus();
    ~EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // The app's bus. It is never destroyed, so owners torn down during static
    // destruction can still remove themselves.
    static EventBus& instance();

    // The owner is identified by the address passed, so pass the same pointer
    // to add, remove and removeAll.
    template <class T, class C>
    requires std::derived_from<T, C>
    void add(EventId id, T* owner, Method<C> method) { addListener(id.value(), makeListener(owner, method)); }
    template <class T, class C>
    requires std::derived_from<T, C>
    void remove(EventId id, T* owner, Method<C> method) {
        removeListener(id.value(), makeListener(owner, method));
    }

    // Free functions and static members; their owner is null.
    void add(EventId id, Function function);
    void remove(EventId id, Function function);

    // Removes every listener of the owner, under every id.
    void removeAll(const void* owner);

    void send(EventId id) const;
    void send(EventId id, const Args& args) const;

private:
    // Room for any member function pointer of the Itanium ABI (pointer plus
    // this-adjustment) and for a plain function pointer.
    using FunctionBytes = std::array<std::byte, 2 * sizeof(void*)>;
    using Thunk = void (*)(void* target, const FunctionBytes& function, int key, const Args& args);

    // The thunk is instantiated per class of the member pointer, so equal thunks
    // mean equal pointer types and the function bytes are only ever compared
    // between member pointers of one class. The target is the owner converted to
    // that class. A listener without a thunk lacked its owner or its function and
    // is never added.
    struct Listener {
        const void* owner = nullptr;
        void* target = nullptr;
        Thunk thunk = nullptr;
        FunctionBytes function{};

        bool operator==(const Listener&) const = default;
    };
    struct Entry;
    using ListenerList = std::vector<std::shared_ptr<Entry>>;

    template <class C>
    static void callMethod(void* target, const FunctionBytes& function, int key, const Args& args) {
        Method<C> method;
        std::memcpy(&method, function.data(), sizeof(method));
        (static_cast<C*>(target)->*method)(key, args);
    }
    static void callFunction(void* target, const FunctionBytes& function, int key, const Args& args);

    template <class T, class C>
    static Listener makeListener(T* owner, Method<C> method) {
        static_assert(sizeof(method) <= sizeof(FunctionBytes));
        Listener listener;
        listener.owner = owner;
        listener.target = static_cast<C*>(owner);
        if (owner && method) {
            listener.thunk = &callMethod<C>;
            std::memcpy(listener.function.data(), &method, sizeof(method));
        }
        return listener;
    }

    void addListener(int id, const Listener& listener);
    void removeListener(int id, const Listener& listener);

    mutable std::mutex m_mutex;
    // Each list is immutable once published; a change builds a new list and swaps
    // it in, so a send iterates its own snapshot without holding the lock.
    std::unordered_map<int, std::shared_ptr<const ListenerList>> m_lists;
};
