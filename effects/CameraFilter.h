#pragma once

#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class AnimationCurve;
class Texture;

// A timed shader effect over the camera's picture. "_TimeX" runs in one of six
// modes; the one-way modes remove the component when they have run out. With
// a Texture2 the four drops of Coord advance and respawn every frame, and the
// "Story/Water Wave" shader gets a gradient texture built once.
class CameraFilter : public ImageEffect {
public:
    enum class LoopType : int32_t { Always = 0, Back = 1, Once = 2, Cycle = 3, Loop = 4, YoYo = 5 };

    static constexpr const char* waterWaveShader = "Story/Water Wave";

    std::shared_ptr<const Shader> SCShader;
    // Animation time in seconds.
    float TimeX = 0;
    // Direction of YoYo: "A" forward, anything else backward.
    std::string Tag = "A";
    std::shared_ptr<Material> SCMaterial;
    LoopType Type = LoopType::Always;
    float Duration = 1;
    std::shared_ptr<const Texture> Texture2;
    std::shared_ptr<const Texture> Texture3;
    // The four drops: x, y, phase (0 to 255), kind (-1 keeps the drop off the picture).
    std::array<Vector4, 4> Coord{};

    // Phase of a drop to its size.
    static const AnimationCurve& phaseCurve();
    // The wave's gradient over 0 to 1.
    static const AnimationCurve& gradientCurve();
    // 2048 x 1 pixels of the gradient curve, made once.
    static const std::shared_ptr<const Texture>& gradientTexture();

    void OnRenderImage(const Picture& source, Picture& destination) override;

private:
    // Advances TimeX by the mode; the one-way modes remove the component at their end.
    void advance(float frameTime);
    void runDrops();
    void remove();
};
