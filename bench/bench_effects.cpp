// Camera effects on a 1080 x 1920 picture, each beside a plain copy of the
// same picture in the same run: the blur with its defaults (a quarter of the
// pixels blurred, then scaled up) and the water wave with four drops.
#include "effects/CameraBlur.h"
#include "effects/CameraFilter.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Picture.h"
#include "engine/render/Shaders.h"

#include <array>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

Picture noisePicture() {
    Picture picture(kWidth, kHeight);
    std::mt19937 random(7);
    for (size_t i = 0; i < picture.byteSize(); ++i)
        picture.data()[i] = static_cast<uint8_t>(random());
    return picture;
}

void BM_PlainCopy(benchmark::State& state) {
    const Picture source = noisePicture();
    Picture destination(kWidth, kHeight);
    for (auto _ : state) {
        Graphics::blit(source, destination);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

void BM_CameraBlurDefaults(benchmark::State& state) {
    Engine engine;
    auto* blur = Node::create("Camera")->addComponent<CameraBlur>();
    blur->SCShader = Shaders::find("Story/Camera Blur");
    const Picture source = noisePicture();
    Picture destination(kWidth, kHeight);
    for (auto _ : state) {
        blur->OnRenderImage(source, destination);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraBlurDefaults)->Unit(benchmark::kMillisecond);

void BM_WaterWave(benchmark::State& state) {
    Engine engine;
    auto* filter = Node::create("Camera")->addComponent<CameraFilter>();
    filter->SCMaterial = std::make_shared<Material>(Shaders::find(CameraFilter::waterWaveShader));
    // Four drops in mid life, their rings at about half their largest size
    // (a radius of 0.11 of the width). They are set again before every frame:
    // left to run, they would grow, respawn and vary from one run to the next.
    const std::array<Vector4, 4> drops = {
        {{0.2f, 0.3f, 171, 0}, {0.7f, 0.5f, 171, 1}, {0.4f, 0.8f, 171, 2}, {0.8f, 0.9f, 171, 1}}};
    const Picture source = noisePicture();
    Picture destination(kWidth, kHeight);
    for (auto _ : state) {
        filter->Coord = drops;
        filter->OnRenderImage(source, destination);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WaterWave)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
