/*
 * Turns template JSON into shader references and newly built materials. Both readers take null as
 * an empty pointer and return false for JSON of the wrong form. readMaterial resolves its name
 * through readShader, so an unknown name still succeeds and gives a material built on a null
 * shader.
 */
#include "engine/render/ShaderFields.h"

#include "engine/render/Shaders.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

bool FieldJson::readShader(const json& value, std::shared_ptr<const Shader>& out) {
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    if (!value.is_string())
        return false;
    // A missing shader has been logged; the field stays without one.
    out = Shaders::find(value.get_ref<const std::string&>());
    return true;
}

namespace {
bool readParameters(const json& parameters, Material& material) {
    if (!parameters.is_object())
        return false;
    // A bad entry ends the loop with the earlier ones already set; readMaterial then drops the
    // half-filled material.
    for (const auto& [name, value] : parameters.items()) {
        if (value.is_number()) {
            material.setFloat(name, value.get<float>());
            continue;
        }
        Vector4 vector{};
        if (!FieldJson::readNumbers(value, vector))
            return false;
        material.setVector(name, vector);
    }
    return true;
}
} // namespace

bool FieldJson::readMaterial(const json& value, std::shared_ptr<Material>& out) {
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    const json* shaderName = &value;
    if (value.is_object()) {
        const auto it = value.find("shader");
        if (it == value.end())
            return false;
        shaderName = &*it;
    }
    std::shared_ptr<const Shader> shader;
    // The string test is needed because readShader accepts null, while {"shader": null} must fail.
    if (!shaderName->is_string() || !readShader(*shaderName, shader))
        return false;
    auto material = std::make_shared<Material>(std::move(shader));
    if (value.is_object())
        if (const auto it = value.find("parameters"); it != value.end() && !readParameters(*it, *material))
            return false;
    // Assigned last, so a failed read leaves the caller's material untouched.
    out = std::move(material);
    return true;
}
