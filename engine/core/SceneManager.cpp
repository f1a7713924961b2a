/*
 * Keeps scene builders by name and swaps scenes by destroying the roots that do not survive, then
 * running the new builder.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

void SceneManager::registerScene(std::string name, Builder builder) {
    m_builders[std::move(name)] = std::move(builder);
}

bool SceneManager::loadScene(const std::string& name) {
    if (!m_builders.contains(name)) {
        Debug::LogError("Scene \"" + name + "\" is not registered");
        return false;
    }
    // A later request in the same tick replaces an earlier one.
    if (m_engine.inTick())
        m_pending = name;
    else
        loadNow(name);
    return true;
}

void SceneManager::applyPendingLoad() {
    if (!m_pending)
        return;
    const std::string name = std::move(*m_pending);
    // Cleared before loading, so a request made during the load is kept.
    m_pending.reset();
    loadNow(name);
}

void SceneManager::loadNow(const std::string& name) {
    // Weak references let the loop below skip a root already deleted with an earlier one.
    std::vector<Ref<Node>> leaving;
    for (auto& root : m_engine.roots())
        if (!root->survivesSceneLoad())
            leaving.emplace_back(root.get());
    for (auto& ref : leaving)
        if (Node* node = ref.get())
            m_engine.destroyNow(node);
    m_engine.runDeferredDestruction();
    m_active = name;
    // Copied: the builder may register scenes.
    Builder builder = m_builders.at(name);
    builder(m_engine);
}
