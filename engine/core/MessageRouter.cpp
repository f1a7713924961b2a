/*
 * Turns a named message into an action on the main-thread queue, and looks up the node and its
 * handlers only when that action runs. A message that finds no active node or no matching handler
 * is logged as an error and dropped.
 */
#include "engine/core/MessageRouter.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

void MessageRouter::send(std::string nodeName, std::string method, std::string payload) {
    // The closure owns the strings but holds a bare `this`, so the router must outlive the queued
    // action.
    m_engine.mainThread().post([this, nodeName = std::move(nodeName), method = std::move(method),
                                payload = std::move(payload)] { deliver(nodeName, method, payload); });
}

void MessageRouter::deliver(const std::string& nodeName, const std::string& method,
                            const std::string& payload) {
    Node* node = m_engine.findActiveNode(nodeName);
    if (!node) {
        Debug::LogError("Message \"" + method + "\" dropped: no active node named \"" + nodeName + "\"");
        return;
    }
    // Handlers are copied before any is called, because one may add or remove components and
    // disturb the walk over them.
    std::vector<std::function<void(const std::string&)>> handlers;
    for (size_t i = 0; i < node->componentCount(); ++i)
        for (const auto& entry : node->component(i)->m_messageHandlers)
            if (entry.method == method)
                handlers.push_back(entry.handler);
    if (handlers.empty()) {
        Debug::LogError("Message \"" + method + "\" dropped: node \"" + nodeName +
                        "\" has no handler for it");
        return;
    }
    for (auto& handler : handlers)
        handler(payload);
}

void Messages::send(std::string nodeName, std::string method, std::string payload) {
    Engine::instance().messages().send(std::move(nodeName), std::move(method), std::move(payload));
}
