#pragma once

#include <cstdint>
#include <memory>

// Shared by an object and every weak reference to it; the pointer is cleared
// when the object is deleted, so a reference can tell that it is gone.
struct ObjectLife {
    class Object* object = nullptr;
};

// Base of everything that lives in the node tree: nodes and components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the lifetime of the process; never reused.
    int64_t instanceId() const { return m_instanceId; }
    const std::shared_ptr<ObjectLife>& life() const { return m_life; }

private:
    int64_t m_instanceId;
    std::shared_ptr<ObjectLife> m_life;
};

// A weak reference to a node or component. Reads as null once the object has
// been deleted (which happens at the end of the frame it was destroyed in).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object)
        : m_life(object ? object->life() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : m_life(other.life()) {}

    T* get() const { return m_life && m_life->object ? static_cast<T*>(m_life->object) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

    const std::shared_ptr<ObjectLife>& life() const { return m_life; }

private:
    std::shared_ptr<ObjectLife> m_life;
};
