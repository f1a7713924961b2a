/*
 * Keeps one process-wide map from name to shared shader, which add() fills and find() reads, with
 * no locking.
 */
#include "engine/render/Shaders.h"

#include "engine/core/Log.h"

#include <map>

namespace {
// Built on the first call, since add() may run during another object file's static initialization,
// before a namespace-scope map would exist.
std::map<std::string, std::shared_ptr<const Shader>, std::less<>>& registry() {
    static std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders;
    return shaders;
}
} // namespace

bool Shaders::add(std::string name, Shader::Draw draw, Shader::DrawPart drawPart) {
    auto shader = std::make_shared<Shader>(Shader{name, std::move(draw), std::move(drawPart)});
    return registry().emplace(std::move(name), std::move(shader)).second;
}

std::shared_ptr<const Shader> Shaders::find(std::string_view name) {
    const auto& shaders = registry();
    if (const auto it = shaders.find(name); it != shaders.end())
        return it->second;
    Debug::LogError("Shader \"" + std::string(name) + "\" not found");
    return nullptr;
}
