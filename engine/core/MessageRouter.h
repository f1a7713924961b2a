#pragma once

#include <string>
#include <string_view>

class Engine;

// Text messages addressed to a node by its name and a method name, the way a
// native host talks to the app. Delivered at the start of the next tick to
// every component of that node that registered the method.
class MessageRouter {
public:
    explicit MessageRouter(Engine& engine)
        : m_engine(engine) {}

    // Safe to call from any thread.
    void send(std::string nodeName, std::string method, std::string payload);

private:
    void deliver(const std::string& nodeName, const std::string& method, const std::string& payload);

    Engine& m_engine;
};

namespace Messages {
// Sends through the current engine.
void send(std::string nodeName, std::string method, std::string payload);
} // namespace Messages
