#pragma once

#include "engine/ui/DrawList.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class Material;
class Picture;
class Texture;

// A shader here is a C++ function over pixels: it draws the source picture
// into the destination, reading its parameters from the material.
struct Shader {
    using Draw = std::function<void(const Picture& source, Picture& destination, const Material& material)>;
    // Draws again only the part of the destination that a change of the source
    // within `changed` alters, and gives that part; the rest of the
    // destination is left as the last draw of the source made it.
    using DrawPart = std::function<ClipRect(const Picture& source, Picture& destination,
                                            const Material& material, const ClipRect& changed)>;

    std::string name;
    Draw draw;
    // Null for a shader whose every pixel may follow from all of the source.
    DrawPart drawPart;
};

using Vector4 = std::array<float, 4>;

// A shader with named parameters: floats, four-component vectors and textures.
// A parameter that was never set reads as zero (or no texture).
class Material {
public:
    explicit Material(std::shared_ptr<const Shader> shader);

    const std::shared_ptr<const Shader>& shader() const { return m_shader; }
    void setShader(std::shared_ptr<const Shader> shader) { m_shader = std::move(shader); }

    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setVector(std::string_view name, const Vector4& value);
    Vector4 getVector(std::string_view name) const;
    void setTexture(std::string_view name, std::shared_ptr<const Texture> texture);
    std::shared_ptr<const Texture> getTexture(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

private:
    std::shared_ptr<const Shader> m_shader;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, Vector4, std::less<>> m_vectors;
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> m_textures;
};
