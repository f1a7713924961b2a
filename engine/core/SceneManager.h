#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

class Engine;

// Scenes by name. A scene is a set of root nodes made by its builder. Loading a
// scene destroys every root not marked to survive scene loads, then builds the
// new scene; requested during a tick, this happens at the end of that tick.
class SceneManager {
public:
    using Builder = std::function<void(Engine&)>;

    explicit SceneManager(Engine& engine)
        : m_engine(engine) {}

    void registerScene(std::string name, Builder builder);
    bool hasScene(const std::string& name) const { return m_builders.contains(name); }
    // Returns false, with an error line, for a scene nobody registered.
    bool loadScene(const std::string& name);
    const std::string& activeSceneName() const { return m_active; }

    // Runs a load requested during the tick; called by the engine at the end of it.
    void applyPendingLoad();

private:
    void loadNow(const std::string& name);

    Engine& m_engine;
    std::map<std::string, Builder> m_builders;
    std::optional<std::string> m_pending;
    std::string m_active;
};
