#pragma once

#include "engine/render/Material.h"
#include "engine/res/FieldCodec.h"

#include <memory>

// Template fields of shaders and materials. A shader is written as its name
// ("Story/Water Wave"); a material as the name of its shader, or as
// {"shader": NAME, "parameters": {"_Amount": 0.5, "_Tint": [1, 0, 0, 1]}}
// with numbers and four-number vectors. A clone gets its own copy of a material.
namespace FieldJson {
bool readShader(const nlohmann::json& value, std::shared_ptr<const Shader>& out);
bool readMaterial(const nlohmann::json& value, std::shared_ptr<Material>& out);
} // namespace FieldJson

template <>
struct FieldCodec<std::shared_ptr<const Shader>> : ValueCodecBase<std::shared_ptr<const Shader>> {
    static std::string typeName() { return "shader name"; }
    static bool read(const nlohmann::json& value, std::shared_ptr<const Shader>& out) {
        return FieldJson::readShader(value, out);
    }
};

template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static constexpr FieldShape shape = FieldShape::Value;
    static std::string typeName() { return "shader name or {\"shader\", \"parameters\"}"; }
    static bool read(const nlohmann::json& value, std::shared_ptr<Material>& out) {
        return FieldJson::readMaterial(value, out);
    }
    static std::shared_ptr<Material> remap(const std::shared_ptr<Material>& value, const ObjectRemap&) {
        return value ? std::make_shared<Material>(*value) : nullptr;
    }
};
