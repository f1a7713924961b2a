/*
 * Draws the camera picture through a material whose "_TimeX" is animated. Each frame OnRenderImage
 * moves TimeX according to Type, updates the drops when Texture2 is set, and blits the source with
 * the material. Once and Back end by removing the component, and Cycle ends that way too, by
 * turning into Back. The curves and the gradient texture are built on first use and shared by all
 * instances.
 */
#include "effects/CameraFilter.h"

#include "effects/AnimationCurve.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Picture.h"
#include "engine/render/ShaderFields.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Texture.h"

#include <cmath>
#include <random>

VELNOR_ENUM_NAMES(CameraFilter::LoopType, {"Always", CameraFilter::LoopType::Always},
                  {"Back", CameraFilter::LoopType::Back}, {"Once", CameraFilter::LoopType::Once},
                  {"Cycle", CameraFilter::LoopType::Cycle}, {"Loop", CameraFilter::LoopType::Loop},
                  {"YoYo", CameraFilter::LoopType::YoYo});
VELNOR_COMPONENT(CameraFilter, field("TimeX", &CameraFilter::TimeX), field("Tag", &CameraFilter::Tag),
                 field("SCMaterial", &CameraFilter::SCMaterial), field("Type", &CameraFilter::Type),
                 field("Duration", &CameraFilter::Duration), field("Texture2", &CameraFilter::Texture2),
                 field("Texture3", &CameraFilter::Texture3), field("Coord", &CameraFilter::Coord));

namespace {
std::mt19937& randomEngine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// A number from `low` to `high`, both ends included.
float randomBetween(float low, float high) {
    // The distribution leaves out its upper bound, so the bound is moved to the next float above
    // `high`.
    return std::uniform_real_distribution<float>(low, std::nextafter(high, high + 1))(randomEngine());
}
} // namespace

const AnimationCurve& CameraFilter::phaseCurve() {
    // Maps a drop's phase to the value the shader gets, slowly at first: phase 32 lies halfway
    // between the first two keys and gives 2.505, which runDrops cuts to 2.
    static const AnimationCurve curve{{0, 0.01f}, {64, 5}, {128, 80}, {255, 255}, {300, 255}};
    return curve;
}

const AnimationCurve& CameraFilter::gradientCurve() {
    static const AnimationCurve curve{{0, 0.5f},      {0.05f, 1},     {0.15f, 0.1f}, {0.25f, 0.8f},
                                      {0.35f, 0.3f},  {0.45f, 0.6f},  {0.55f, 0.4f}, {0.65f, 0.55f},
                                      {0.75f, 0.46f}, {0.85f, 0.52f}, {0.99f, 0.5f}};
    return curve;
}

const std::shared_ptr<const Texture>& CameraFilter::gradientTexture() {
    static const std::shared_ptr<const Texture> texture = [] {
        constexpr int width = 2048;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * 4);
        for (int i = 0; i < width; ++i) {
            // Samples run from 0 to just under 1; those past the last key at 0.99 hold 0.5, stored
            // as 128 in all four channels.
            const float value = gradientCurve().evaluate(static_cast<float>(i) / width);
            const auto level = static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
            for (int c = 0; c < 4; ++c)
                pixels[static_cast<size_t>(i) * 4 + c] = level;
        }
        return std::make_shared<const Texture>(width, 1, std::move(pixels), "_GradTex");
    }();
    return texture;
}

void CameraFilter::OnRenderImage(const Picture& source, Picture& destination) {
    if (!SCMaterial) {
        Graphics::blit(source, destination);
        // Without a material advance() is not reached and TimeX stands still, so a Back filter
        // would never get to its end; it is removed at once.
        if (Type == LoopType::Back)
            remove();
        return;
    }
    SCShader = SCMaterial->shader();
    advance(static_cast<float>(Time::deltaTime()));
    // Bounds the time that Always keeps adding to: with a Duration of 2, a TimeX past 100 restarts
    // at 2.
    if (TimeX > 50 * Duration)
        TimeX = Duration;
    SCMaterial->setFloat("_TimeX", TimeX);
    SCMaterial->setVector("_ScreenResolution",
                          {static_cast<float>(source.width()), static_cast<float>(source.height()), 0, 0});
    if (Texture2)
        runDrops();
    if (SCShader && SCShader->name == waterWaveShader) {
        Texture2 = gradientTexture();
        SCMaterial->setTexture("_GradTex", Texture2);
    }
    Graphics::blit(source, destination, SCMaterial.get());
}

void CameraFilter::advance(float frameTime) {
    switch (Type) {
    case LoopType::Always:
        TimeX += frameTime;
        break;
    case LoopType::Once:
        TimeX += frameTime;
        if (TimeX >= Duration) {
            // OnRenderImage carries on after this, so the last frame is still drawn with the
            // material.
            remove();
        }
        break;
    case LoopType::Loop:
        TimeX += frameTime;
        if (TimeX >= Duration)
            TimeX = 0;
        break;
    case LoopType::Back:
        // A TimeX at or beyond Duration first drops to one frame below it, so the way back starts
        // inside the range.
        if (TimeX >= Duration) {
            TimeX = Duration - frameTime;
        } else {
            TimeX -= frameTime;
            if (TimeX <= 0) {
                remove();
            }
        }
        break;
    // With Duration 1 and frames of 0.25, TimeX climbs from 0 to 1.25, the next frame only
    // switches Type to Back, and then it runs 0.75, 0.5, 0.25, 0 and the component is removed.
    case LoopType::Cycle:
        if (TimeX <= Duration)
            TimeX += frameTime;
        else
            Type = LoopType::Back;
        break;
    // Tag holds the direction: "A" counts up, any other value counts down. The frame that finds
    // TimeX past an end only sets it to that end and turns round.
    case LoopType::YoYo:
        if (Tag == "A") {
            if (TimeX <= Duration) {
                TimeX += frameTime;
            } else {
                TimeX = Duration;
                Tag = "B";
            }
        } else if (TimeX >= 0) {
            TimeX -= frameTime;
        } else {
            TimeX = 0;
            Tag = "A";
        }
        break;
    }
}

void CameraFilter::runDrops() {
    if (Camera* camera = node()->getComponent<Camera>())
        camera->depthTextureMode = DepthTextureMode::Depth;
    static constexpr const char* names[] = {"Coord1", "Coord2", "Coord3", "Coord4"};
    for (size_t k = 0; k < Coord.size(); ++k) {
        Vector4& drop = Coord[k];
        // The phase grows per frame, not per second, so a drop starting at 0 is renewed on its
        // 509th frame.
        drop[2] += 0.5f;
        // A -1 in the last component keeps the drop's first coordinate at -5 until its phase runs
        // out. Renewal draws 0, 1 or 2 there, so this state does not come back.
        if (drop[3] == -1)
            drop[0] = -5;
        if (drop[2] > 254) {
            drop[0] = randomBetween(0, 0.9f);
            drop[1] = randomBetween(0.2f, 1.1f);
            drop[2] = 0;
            drop[3] = static_cast<float>(std::uniform_int_distribution<int>(0, 2)(randomEngine()));
        }
        SCMaterial->setVector(names[k],
                              {drop[0], drop[1], std::trunc(phaseCurve().evaluate(drop[2])), drop[3]});
    }
    SCMaterial->setTexture("Texture2", Texture2);
    SCMaterial->setTexture("Texture3", Texture3);
}

void CameraFilter::remove() {
    Component::destroy(this);
}
