/*
 * Keeps shader parameters in one map per kind, all written and read through two shared helpers, so
 * the same name can hold a float, a vector and a texture at once.
 */
#include "engine/render/Material.h"

Material::Material(std::shared_ptr<const Shader> shader)
    : m_shader(std::move(shader)) {}

namespace {
template <class Map, class Value>
void put(Map& map, std::string_view name, Value value) {
    // The maps compare transparently, so the lookup needs no temporary string; a key is built only
    // when a name is new.
    if (auto it = map.find(name); it != map.end())
        it->second = std::move(value);
    else
        map.emplace(std::string(name), std::move(value));
}

template <class Map>
typename Map::mapped_type get(const Map& map, std::string_view name) {
    const auto it = map.find(name);
    // Reading a missing name adds no entry, so hasParameter can still tell it from one set to
    // zero.
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}
} // namespace

void Material::setFloat(std::string_view name, float value) {
    put(m_floats, name, value);
}

float Material::getFloat(std::string_view name) const {
    return get(m_floats, name);
}

void Material::setVector(std::string_view name, const Vector4& value) {
    put(m_vectors, name, value);
}

Vector4 Material::getVector(std::string_view name) const {
    return get(m_vectors, name);
}

void Material::setTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
    put(m_textures, name, std::move(texture));
}

std::shared_ptr<const Texture> Material::getTexture(std::string_view name) const {
    return get(m_textures, name);
}

bool Material::hasParameter(std::string_view name) const {
    return m_floats.contains(name) || m_vectors.contains(name) || m_textures.contains(name);
}
