#pragma once

#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Blurs the camera's picture: the shader pass runs at 1/FastFilter of the
// resolution in each direction and the result is scaled up in a plain copy.
class CameraBlur : public ImageEffect {
public:
    std::shared_ptr<const Shader> SCShader;
    // Blur radius in pixels of the full picture.
    float Radius = 150;
    // Down-scaling divisor; values below 1 are taken as 1.
    int32_t FastFilter = 2;
    float TimeX = 1;
    float Factor = 0;

    // Made from SCShader on first use.
    Material& material();
    // The divisor in use: FastFilter, at least 1.
    int32_t divisor() const;

    void OnRenderImage(const Picture& source, Picture& destination) override;
    // A change of the source reaches the blur's radius (and the rounding of
    // the smaller pictures) around it.
    bool OnRenderImagePart(const Picture& source, Picture& destination,
                           std::vector<ClipRect>& areas) override;
    // The blur follows from the picture, the radius, the divisor, the
    // darkening and the shader; TimeX only counts frames.
    bool reproducible() const override;

private:
    struct Settings {
        float radius;
        int32_t divisor;
        float factor;
        const Shader* shader;
        int screenWidth;
        int screenHeight;
        bool operator==(const Settings&) const = default;
    };
    Settings settings() const;
    // Sets the shader's parameters; gives the divisor.
    int32_t prepare();

    std::shared_ptr<Material> m_material;
    std::optional<Settings> m_drawnWith;
};
