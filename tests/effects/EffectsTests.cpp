#include "effects/AnimationCurve.h"
#include "effects/BoxBlur.h"
#include "effects/CameraBlur.h"
#include "effects/CameraFilter.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Picture.h"
#include "engine/render/Shaders.h"
#include "engine/render/TemporaryPictures.h"
#include "engine/res/Texture.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <vector>

namespace {
// Allocations made while `countAllocations` is set.
bool countAllocations = false;
// Only meaningful after being reset to 0 just before counting is switched on.
int allocations = 0;
} // namespace

// Not inlined: the compiler would otherwise pair malloc() and free() across
// new and delete and warn of a mismatch.
[[gnu::noinline]] void* operator new(size_t size) {
    if (countAllocations)
        ++allocations;
    // malloc(0) may return null, which would be mistaken for running out of memory, so an empty
    // request asks for one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}
// The compiler may call this sized form instead of the plain one. Both must end in free() because
// the memory comes from malloc().
[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

namespace {

constexpr double kFrame = 1.0 / 30;

// The same seed gives the same bytes on every run and platform, as the standard fixes the output
// of mt19937. Noise makes a shifted or copied pixel visible where a flat picture would hide it.
Picture noise(int width, int height, uint32_t seed = 3) {
    Picture picture(width, height);
    std::mt19937 random(seed);
    for (size_t i = 0; i < picture.byteSize(); ++i)
        picture.data()[i] = static_cast<uint8_t>(random());
    return picture;
}

// Ticks the engine and runs the effect over the frame, as the renderer does.
class EffectTest : public ::testing::Test {
protected:
    // Declared before the node, so the engine already exists when Node::create runs.
    Engine engine;
    Node* camera = Node::create("Camera");
    Picture source = noise(40, 24);
    Picture destination{40, 24};

    // The camera component is added before the effect. Call this once per test; a second effect
    // goes straight onto the node, as in SteadyFramesAllocateNothing, so that it does not get a
    // second Camera.
    template <class E>
    E* effect() {
        camera->addComponent<Camera>();
        return camera->addComponent<E>();
    }
    // Frames until the effect is gone (it removes itself at the end of a frame), at most `limit`.
    template <class E>
    int framesUntilRemoved(E* effect, int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            engine.tick(kFrame);
            effect->OnRenderImage(source, destination);
            // Checked right after the draw and before the next tick, while the effect still
            // exists. Returning at once also keeps the loop from touching it after its removal.
            if (effect->destroyPending())
                return frame;
        }
        return -1;
    }
};

// One row per loop mode, with the frame, counted from 1, in which the filter should ask for its
// removal.
struct ModeCase {
    const char* name;
    CameraFilter::LoopType type;
    float startTime;
    int removedAtFrame; // -1: still there after 120 frames
};

class FilterModeTest : public EffectTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FilterModeTest, OneWayModesRemoveTheFilterWhenTheyRunOut) {
    auto* filter = effect<CameraFilter>();
    filter->SCMaterial = std::make_shared<Material>(Shaders::find(CameraFilter::waterWaveShader));
    filter->Type = GetParam().type;
    filter->TimeX = GetParam().startTime;
    // 120 frames are four seconds, enough for the repeating modes to pass their ends several times
    // and still be there.
    const int removedAt = framesUntilRemoved(filter, 120);
    if (GetParam().removedAtFrame < 0)
        EXPECT_EQ(removedAt, -1);
    else // Sums of 1/30 in floats may land either side of a whole second.
        EXPECT_NEAR(removedAt, GetParam().removedAtFrame, 1);
}

// A second is 30 frames, so Once ends at about frame 30. Back starting at 0 has nothing left to
// run down and ends with its first frame. The lambda turns the row's name into the test's name, so
// names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Modes, FilterModeTest,
    ::testing::Values(ModeCase{"Once", CameraFilter::LoopType::Once, 0, 30},
                      ModeCase{"BackFromZero", CameraFilter::LoopType::Back, 0, 1},
                      // Up past the duration (31 frames), the switch to Back, then down to 0.
                      ModeCase{"Cycle", CameraFilter::LoopType::Cycle, 0, 62},
                      ModeCase{"Always", CameraFilter::LoopType::Always, 0, -1},
                      ModeCase{"Loop", CameraFilter::LoopType::Loop, 0, -1},
                      ModeCase{"YoYo", CameraFilter::LoopType::YoYo, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectTest, YoYoTurnsAtTheEndsAndLoopStartsAgain) {
    auto* filter = effect<CameraFilter>();
    filter->SCMaterial = std::make_shared<Material>(nullptr);
    filter->Type = CameraFilter::LoopType::YoYo;
    // Each extreme starts at the opposite end, so it has to be moved by a real frame to satisfy
    // the checks below.
    float highest = 0, lowest = 1;
    bool turnedBack = false, turnedForward = false;
    // Three seconds: about one up, one down and one up again, so both turns happen.
    for (int frame = 0; frame < 90; ++frame) {
        engine.tick(kFrame);
        // The tag is read before and after the draw because a turn shows only as a change: "A" to
        // "B" is the turn back, "B" to "A" the turn forward.
        const std::string tag = filter->Tag;
        filter->OnRenderImage(source, destination);
        turnedBack |= tag == "A" && filter->Tag == "B";
        turnedForward |= tag == "B" && filter->Tag == "A";
        highest = std::max(highest, filter->TimeX);
        lowest = std::min(lowest, filter->TimeX);
    }
    EXPECT_TRUE(turnedBack);
    EXPECT_TRUE(turnedForward);
    EXPECT_FLOAT_EQ(highest, 1);
    // Backwards it steps once below 0 before it turns.
    EXPECT_NEAR(lowest, 0, kFrame);

    filter->Type = CameraFilter::LoopType::Loop;
    // One frame later the time would be 0.98 + 0.033 = 1.013. Loop starts again at exactly 0 and
    // does not carry the extra 0.013 over.
    filter->TimeX = 0.98f;
    engine.tick(kFrame);
    filter->OnRenderImage(source, destination);
    EXPECT_EQ(filter->TimeX, 0);
}

TEST_F(EffectTest, AFilterWithoutMaterialShowsThePictureUnchanged) {
    auto* filter = effect<CameraFilter>();
    for (int frame = 0; frame < 3; ++frame) {
        engine.tick(kFrame);
        filter->OnRenderImage(source, destination);
        ASSERT_EQ(std::memcmp(source.data(), destination.data(), source.byteSize()), 0);
    }
    EXPECT_FALSE(filter->destroyPending());
    // The missing material stops the drawing but not the end of a one-way mode: Back at the start
    // of its time still removes the filter.
    filter->Type = CameraFilter::LoopType::Back;
    filter->OnRenderImage(source, destination);
    EXPECT_TRUE(filter->destroyPending());
}

TEST_F(EffectTest, TheWaveBuildsItsGradientOnceAndThenRunsTheDrops) {
    auto* filter = effect<CameraFilter>();
    filter->SCMaterial = std::make_shared<Material>(Shaders::find(CameraFilter::waterWaveShader));
    // The third number is a drop's phase and a fourth of -1 marks it hidden. Drop 0 is due to
    // respawn; drop 1 is live at phase 10.
    filter->Coord = {{{0.5f, 0.5f, 254, -1}, {0.1f, 0.2f, 10, 1}, {}, {}}};
    engine.tick(kFrame);
    filter->OnRenderImage(source, destination);
    // Kept so that the second frame can be shown to use the same texture instead of building
    // another.
    const auto gradient = filter->Texture2;
    ASSERT_TRUE(gradient);
    EXPECT_EQ(filter->SCMaterial->getTexture("_GradTex"), gradient);
    EXPECT_EQ(gradient->width(), 2048);
    EXPECT_EQ(gradient->height(), 1);
    // The gradient curve at its keys: 0.5 at 0, 1 at 0.05 (pixel 102.4), 0.1 at 0.15.
    EXPECT_EQ(gradient->pixels()[3], 128);
    // Four bytes make a pixel and the curve is in the last one, hence the + 3. Pixel 102 is 0.05 *
    // 2048 and pixel 307 is 0.15 * 2048, where 0.1 * 255 = 25.5 is stored as about 26.
    EXPECT_NEAR(gradient->pixels()[102 * 4 + 3], 255, 1);
    EXPECT_NEAR(gradient->pixels()[307 * 4 + 3], 26, 1);
    EXPECT_EQ(filter->Coord[1][2], 10) << "the drop step starts with the frame after the gradient";

    engine.tick(kFrame);
    filter->OnRenderImage(source, destination);
    EXPECT_EQ(filter->Texture2, gradient);
    EXPECT_EQ(camera->getComponent<Camera>()->depthTextureMode, DepthTextureMode::Depth);
    // A hidden drop past phase 254 respawns somewhere on the picture with a kind of its own.
    const Vector4 respawned = filter->Coord[0];
    // The new place and kind are random, so only their ranges can be checked. The phase begins
    // again at 0.
    EXPECT_EQ(respawned[2], 0);
    EXPECT_GE(respawned[0], 0);
    EXPECT_LE(respawned[0], 0.9f);
    EXPECT_GE(respawned[1], 0.2f);
    EXPECT_LE(respawned[1], 1.1f);
    EXPECT_TRUE(respawned[3] == 0 || respawned[3] == 1 || respawned[3] == 2);
    // A live drop's phase advances by a half; the shader gets its size from the phase curve.
    EXPECT_EQ(filter->Coord[1][2], 10.5f);
    // The shader's names count from 1, so Coord[1] arrives as "Coord2". Position and kind pass
    // through; the phase is replaced by the curve's value with its fraction cut off.
    EXPECT_EQ(filter->SCMaterial->getVector("Coord2"),
              (Vector4{0.1f, 0.2f, std::trunc(CameraFilter::phaseCurve().evaluate(10.5f)), 1}));
}

TEST(PhaseCurveTest, PassesThroughItsKeysWithFlatTangents) {
    const AnimationCurve& curve = CameraFilter::phaseCurve();
    EXPECT_FLOAT_EQ(curve.evaluate(0), 0.01f);
    EXPECT_FLOAT_EQ(curve.evaluate(64), 5);
    EXPECT_FLOAT_EQ(curve.evaluate(128), 80);
    EXPECT_FLOAT_EQ(curve.evaluate(96), 42.5f) << "halfway between keys is halfway in value";
    EXPECT_FLOAT_EQ(curve.evaluate(280), 255);
    // With flat tangents the rise one step after the key is about 75 * 3 / 64^2 = 0.05. A straight
    // line from 5 to 80 would already have risen by 75 / 64 = 1.17.
    EXPECT_LT(curve.evaluate(65) - 5, 0.1f) << "flat at the key";
}

TEST_F(EffectTest, TheBlurTakesAFastFilterBelowOneAsOneAndAtLeastOnePixel) {
    // The resolution handed to the shader is checked against this size, so the screen is made as
    // large as the source picture.
    Screen::setSize(40, 24);
    auto* blur = effect<CameraBlur>();
    blur->SCShader = Shaders::find("Story/Camera Blur");
    struct Case {
        int32_t fastFilter;
        int32_t divisor;
    };
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{2, 2}}) {
        blur->FastFilter = c.fastFilter;
        engine.tick(kFrame);
        blur->OnRenderImage(source, destination);
        EXPECT_EQ(blur->divisor(), c.divisor);
        // The radius shrinks with the work picture: for a fast filter of 2 it is 150 / 2 = 75 at a
        // resolution of 20 by 12. Values below 1 count as 1, so nothing is divided by zero or
        // turned negative.
        EXPECT_EQ(blur->material().getFloat("_Radius"), 150.0f / static_cast<float>(c.divisor));
        EXPECT_EQ(
            blur->material().getVector("_ScreenResolution"),
            (Vector4{40.0f / static_cast<float>(c.divisor), 24.0f / static_cast<float>(c.divisor), 0, 0}));
    }
    // 3 / 100 and 2 / 100 are both 0 in whole numbers, so without the lower limit the work picture
    // would be empty.
    blur->FastFilter = 100;
    const Picture tiny = noise(3, 2);
    Picture out(3, 2);
    blur->OnRenderImage(tiny, out);
    // One pixel, blurred and scaled up: the whole picture is its colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(out.pixel(x, y), out.pixel(0, 0));
    // The screen size is shared by the whole program, so it is set to another value again for the
    // tests that follow.
    Screen::setSize(1080, 1920);
}

// Effects run on every frame: once their work pictures and tables exist, a
// frame of either allocates nothing.
TEST_F(EffectTest, SteadyFramesAllocateNothing) {
    source = noise(90, 160);
    destination = Picture(90, 160);
    auto* blur = effect<CameraBlur>();
    blur->SCShader = Shaders::find("Story/Camera Blur");
    auto* filter = camera->addComponent<CameraFilter>();
    filter->SCMaterial = std::make_shared<Material>(Shaders::find(CameraFilter::waterWaveShader));
    // The drops are all live and their phases lie far enough below 254 that none of them respawns
    // during the few frames drawn here.
    filter->Coord = {{{0.3f, 0.4f, 200, 1}, {0.7f, 0.7f, 120, 2}, {0.5f, 0.25f, 40, 0}, {0.8f, 0.3f, 60, 1}}};
    Picture between(90, 160);
    // The filter reads what the blur wrote, so one call is a complete frame including the engine's
    // tick, and the tick must not allocate either.
    auto frame = [&] {
        engine.tick(kFrame);
        blur->OnRenderImage(source, between);
        filter->OnRenderImage(between, destination);
    };
    // Two warm-up frames are needed: the filter builds its gradient in the first and runs the
    // drops only from the second on.
    frame();
    frame();
    allocations = 0;
    countAllocations = true;
    for (int i = 0; i < 3; ++i)
        frame();
    // Switched off before the check, so that memory taken by the test framework itself is not
    // counted.
    countAllocations = false;
    EXPECT_EQ(allocations, 0);
}

// Drops at the corners and edges reach past the picture; a destination of
// another size gets the wave drawn at the source's size, then scaled.
TEST(WaterWaveTest, DrawsAtTheSourceSizeWhateverTheDestination) {
    // The shader inputs are set by hand, without a CameraFilter, so no time or random respawn can
    // change the picture between the two draws.
    Material material(Shaders::find(CameraFilter::waterWaveShader));
    material.setFloat("_TimeX", 2.5f);
    material.setTexture("_GradTex", CameraFilter::gradientTexture());
    material.setVector("Coord1", {0, 1.1f, 180, 2});
    material.setVector("Coord2", {0.9f, 0.2f, 120, 1});
    material.setVector("Coord3", {0.5f, 0.5f, 250, 0});
    material.setVector("Coord4", {0.99f, 0.01f, 60, 2});
    const Picture source = noise(61, 37);
    Picture sameSize(61, 37);
    Graphics::blit(source, sameSize, &material);
    // Makes sure that the wave really changes the picture. Otherwise the comparison below would
    // also pass for a shader that does nothing.
    EXPECT_NE(std::memcmp(source.data(), sameSize.data(), source.byteSize()), 0);
    // Two routes to 122 by 74 must agree byte for byte: the wave at 61 by 37 followed by a plain
    // scaling, and a single blit with the material.
    Picture scaled(122, 74);
    Graphics::blit(sameSize, scaled);
    Picture direct(122, 74);
    Graphics::blit(source, direct, &material);
    EXPECT_EQ(std::memcmp(direct.data(), scaled.data(), direct.byteSize()), 0);
}

TEST(TemporaryPicturesTest, AreAtLeastOnePixelAndReused) {
    // Zero and negative sizes are raised to 1, so a caller may divide a size without checking the
    // result.
    Picture* first = TemporaryPictures::get(0, -4);
    EXPECT_EQ(first->width(), 1);
    EXPECT_EQ(first->height(), 1);
    TemporaryPictures::release(first);
    Picture* again = TemporaryPictures::get(1, 1);
    // Equal pointers show that the released picture was handed out again instead of a new one
    // being made.
    EXPECT_EQ(again, first);
    Picture* other = TemporaryPictures::get(8, 8);
    EXPECT_NE(other, again) << "a picture in use is not handed out twice";
    EXPECT_EQ(other->width(), 8);
    // A picture stays in use until it is released, so each get needs its own release.
    TemporaryPictures::release(again);
    TemporaryPictures::release(other);
}

// The running sums against the box average taken pixel by pixel, edges repeated.
TEST(BoxBlurTest, MatchesADirectBoxAverage) {
    for (const int radius : {1, 3, 9}) {
        const Picture original = noise(13, 7, static_cast<uint32_t>(radius));
        Picture blurred = original;
        boxBlur(original, blurred, radius, 1, {0, 0, 13, 7});
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                for (int c = 0; c < 4; ++c) {
                    // Rows first, rounded, as the blur does.
                    double sum = 0;
                    for (int dy = -radius; dy <= radius; ++dy) {
                        double rowSum = 0;
                        for (int dx = -radius; dx <= radius; ++dx) {
                            const Picture::Rgba p =
                                original.pixel(std::clamp(x + dx, 0, 12), std::clamp(y + dy, 0, 6));
                            rowSum += c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a;
                        }
                        sum += std::round(rowSum / (2 * radius + 1));
                    }
                    const Picture::Rgba got = blurred.pixel(x, y);
                    const int value = c == 0 ? got.r : c == 1 ? got.g : c == 2 ? got.b : got.a;
                    ASSERT_NEAR(value, sum / (2 * radius + 1), 1.01) << x << "," << y << " radius " << radius;
                }
    }
}

// A blur worked out within an area gives there what blurring the whole picture
// gives, and leaves the rest of the destination as it was: areas inside, on
// each edge and corner, wider than the reach, and the whole picture.
TEST(BoxBlurTest, AnAreaIsBlurredAsTheWholePictureIs) {
    const Picture original = noise(37, 29, 11);
    struct Case {
        int radius;
        int passes;
        ClipRect area;
    };
    for (const Case c : {Case{2, 2, {10, 8, 5, 4}}, Case{3, 2, {0, 0, 6, 5}}, Case{3, 2, {30, 20, 7, 9}},
                         Case{1, 3, {0, 12, 37, 3}}, Case{5, 2, {16, 0, 2, 29}}, Case{9, 1, {20, 10, 17, 19}},
                         Case{40, 2, {3, 3, 1, 1}}, Case{4, 2, {0, 0, 37, 29}}}) {
        SCOPED_TRACE(testing::Message()
                     << "radius " << c.radius << " passes " << c.passes << " area " << c.area.x << ","
                     << c.area.y << " " << c.area.width << "x" << c.area.height);
        Picture whole(37, 29);
        boxBlur(original, whole, c.radius, c.passes, {0, 0, 37, 29});
        Picture part = noise(37, 29, 12);
        const Picture before = part;
        boxBlur(original, part, c.radius, c.passes, c.area);
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x) {
                const bool inside =
                    x >= c.area.x && x < c.area.right() && y >= c.area.y && y < c.area.bottom();
                ASSERT_EQ(part.pixel(x, y), (inside ? whole : before).pixel(x, y)) << x << "," << y;
            }
    }
}

// Pixels a and b of two pictures of the same size, as bytes.
bool sameBytes(const Picture& a, const Picture& b) {
    return a.byteSize() == b.byteSize() && std::memcmp(a.data(), b.data(), a.byteSize()) == 0;
}

// The source changed in a few places, the blur drawn again only around them
// over what it drew before the change: byte for byte the blur of the changed
// source, at the hall's settings and at others that round the smaller
// pictures' sizes differently, darken, or do not blur at all.
TEST_F(EffectTest, TheBlurDrawnAgainAroundChangesEqualsTheWholeBlur) {
    auto* blur = effect<CameraBlur>();
    blur->SCShader = Shaders::find("Story/Camera Blur");
    struct Settings {
        int width, height;
        float radius;
        int32_t fastFilter;
        float factor;
    };
    const std::vector<std::vector<ClipRect>> changes = {
        {{270, 120, 30, 14}},
        {{0, 0, 25, 9}},
        {{500, 930, 41, 33}},
        {{0, 400, 540, 2}, {530, 0, 11, 963}},
        {{100, 100, 3, 3}, {400, 800, 20, 20}, {260, 0, 8, 1}},
    };
    for (const Settings settings :
         {Settings{540, 960, 40, 2, 0}, Settings{541, 963, 40, 2, 0.4f}, Settings{541, 963, 150, 2, 0},
          Settings{83, 61, 5, 1, 0}, Settings{540, 960, 0, 2, 0}}) {
        Screen::setSize(settings.width, settings.height);
        blur->Radius = settings.radius;
        blur->FastFilter = settings.fastFilter;
        blur->Factor = settings.factor;
        for (size_t k = 0; k < changes.size(); ++k) {
            SCOPED_TRACE(testing::Message()
                         << settings.width << "x" << settings.height << " radius " << settings.radius
                         << " divisor " << settings.fastFilter << ", changes " << k);
            const Picture before = noise(settings.width, settings.height, 5);
            Picture after = before;
            const Picture paint = noise(settings.width, settings.height, 6);
            std::vector<ClipRect> areas;
            for (const ClipRect& change : changes[k]) {
                const ClipRect inside = change.intersection({0, 0, settings.width, settings.height});
                for (int y = inside.y; y < inside.bottom(); ++y)
                    for (int x = inside.x; x < inside.right(); ++x)
                        after.setPixel(x, y, paint.pixel(x, y));
                areas.push_back(inside);
            }
            Picture whole(settings.width, settings.height);
            blur->OnRenderImage(after, whole);
            Picture part(settings.width, settings.height);
            blur->OnRenderImage(before, part);
            ASSERT_TRUE(blur->OnRenderImagePart(after, part, areas));
            EXPECT_TRUE(sameBytes(part, whole));
            // What was drawn again lies near the changes: the radius, and a few
            // pixels for the smaller pictures' rounding, around them.
            const int reach = static_cast<int>(settings.radius) + 4 * settings.fastFilter * 2;
            for (const ClipRect& area : areas) {
                bool nearAChange = false;
                for (const ClipRect& change : changes[k])
                    nearAChange = nearAChange || (area.x >= change.x - reach && area.y >= change.y - reach &&
                                                  area.right() <= change.right() + reach &&
                                                  area.bottom() <= change.bottom() + reach);
                EXPECT_TRUE(nearAChange)
                    << area.x << "," << area.y << " " << area.width << "x" << area.height;
            }
        }
    }
    Screen::setSize(1080, 1920);
}

} // namespace
