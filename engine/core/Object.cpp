/*
 * Gives each object its process-wide id and detaches its weak references when it is deleted.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace {
std::atomic<int64_t> s_nextInstanceId{1};
}

Object::Object()
    : m_instanceId(s_nextInstanceId.fetch_add(1, std::memory_order_relaxed))
    , m_life(std::make_shared<ObjectLife>(ObjectLife{this})) {}

Object::~Object() {
    m_life->object = nullptr;
}
