// Camera effects on a 1080 x 1920 picture, each beside a plain copy of the
// same picture in the same run: the blur with its defaults (a quarter of the
// pixels blurred, then scaled up) and the water wave with four drops. The
// figures are per frame on one core: the process stays on the core it starts
// on, so a move between cores of a busy machine does not count against either side.
#include "effects/CameraBlur.h"
#include "effects/CameraFilter.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Picture.h"
#include "engine/render/Shaders.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <sched.h>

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

// The copy and both effects timed in turn within each iteration, so that the
// machine's load falls on all three alike; the ratios compare the fastest
// frame of each.
void BM_EffectsBesideTheCopy(benchmark::State& state) {
    Engine engine;
    auto* blur = Node::create("Blur")->addComponent<CameraBlur>();
    blur->SCShader = Shaders::find("Story/Camera Blur");
    auto* filter = Node::create("Wave")->addComponent<CameraFilter>();
    filter->SCMaterial = std::make_shared<Material>(Shaders::find(CameraFilter::waterWaveShader));
    const std::array<Vector4, 4> drops = {
        {{0.2f, 0.3f, 171, 0}, {0.7f, 0.5f, 171, 1}, {0.4f, 0.8f, 171, 2}, {0.8f, 0.9f, 171, 1}}};
    const Picture source = noisePicture();
    Picture destination(kWidth, kHeight);
    using Clock = std::chrono::steady_clock;
    const auto timed = [&](auto&& draw) {
        const auto start = Clock::now();
        draw();
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double copy = 1e9, blurred = 1e9, waved = 1e9;
    for (auto _ : state) {
        copy = std::min(copy, timed([&] { Graphics::blit(source, destination); }));
        blurred = std::min(blurred, timed([&] { blur->OnRenderImage(source, destination); }));
        waved = std::min(waved, timed([&] {
                             filter->Coord = drops;
                             filter->OnRenderImage(source, destination);
                         }));
    }
    state.counters["blur_x_copy"] = blurred / copy;
    state.counters["wave_x_copy"] = waved / copy;
}
BENCHMARK(BM_EffectsBesideTheCopy)->Unit(benchmark::kMillisecond)->Iterations(60);

void stayOnThisCore() {
    const int core = sched_getcpu();
    if (core < 0)
        return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    sched_setaffinity(0, sizeof(cores), &cores);
}

} // namespace

int main(int argc, char** argv) {
    stayOnThisCore();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
