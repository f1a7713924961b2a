#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/render/SdlRenderer.h"
#include "engine/res/ImageFile.h"
#include "engine/res/PictureCache.h"
#include "engine/res/Resources.h"
#include "engine/res/Sprite.h"
#include "engine/res/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiKind.h"
#include "engine/ui/UiNode.h"
#include "tests/engine/device/TempFolder.h"

#include <SDL.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

using Rgba = Picture::Rgba;

// Equals the clear colour set in SetUp, so a pixel of this value shows that nothing was drawn
// there.
constexpr Rgba kPaper{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

// The names are fixed and nothing here removes the files, so the pictures stay for inspection
// until the next run overwrites them.
std::filesystem::path picturePath(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("velnor-render-" + name + ".png");
}

// A headless 540 x 960 picture: half a pixel per canvas unit.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = SdlRenderer::createHeadless(540, 960);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the renderer without checking it.
        ASSERT_TRUE(created.ok()) << created.error().message;
        renderer = std::move(created.value());
        renderer->setClearColor(Color::white());
        canvas = Canvas::create();
    }

    // A box given by its left, bottom, width and height in canvas units.
    Node* box(const char* name, Node* parent, float left, float bottom, float width, float height) {
        RectTransform* rect = RectTransform::of(UiNode::create(name, parent ? parent : canvas->node()));
        // With both anchors and the pivot in the bottom left corner, the anchored position is the
        // distance from the parent's corner and the size delta is the size itself. With anchors
        // apart, the size delta would be added to the stretched size instead.
        rect->setAnchors({0, 0}, {0, 0});
        rect->setPivot({0, 0});
        rect->setAnchoredPosition({left, bottom});
        rect->setSizeDelta({width, height});
        return rect->node();
    }
    // Siblings are drawn in the order they are created, so a later fill covers an earlier one
    // where they overlap.
    Image* fill(const char* name, Node* parent, float left, float bottom, float width, float height,
                Color color) {
        Image* image = box(name, parent, left, bottom, width, height)->addComponent<Image>();
        image->setColor(color);
        return image;
    }
    // Whether the frame was drawn or kept is ignored here, so an unchanged scene gives the kept
    // picture. The check does not abort because this function must return a value; a failed read
    // gives an empty picture.
    Picture draw() {
        renderer->render(engine);
        auto picture = renderer->readPixels();
        EXPECT_TRUE(picture.ok());
        return picture.ok() ? std::move(picture.value()) : Picture{};
    }
    // The pixel under a canvas point.
    static Rgba at(const Picture& picture, float x, float y) {
        // Canvas y grows upwards while picture rows count from the top. The point (540, 1200)
        // becomes column 270 and row 960 - 1 - 600 = 359. The division by 2 holds only for a
        // picture of 540 x 960, so after a resize pixels must be read directly.
        return picture.pixel(static_cast<int>(x / 2), picture.height() - 1 - static_cast<int>(y / 2));
    }
    // Pixels of the canvas box that are darker than mid grey.
    static int inkIn(const Picture& picture, float left, float bottom, float width, float height) {
        int ink = 0;
        // A box with bottom 1600 and height 120 covers rows (1920 - 1720) / 2 = 100 up to, but not
        // including, 160. Only the red channel is tested below, so green and blue count as ink but
        // red does not.
        for (int y = static_cast<int>((1920 - bottom - height) / 2);
             y < static_cast<int>((1920 - bottom) / 2); ++y)
            for (int x = static_cast<int>(left / 2); x < static_cast<int>((left + width) / 2); ++x)
                ink += picture.pixel(x, y).r < 128 ? 1 : 0;
        return ink;
    }

    Engine engine;
    std::unique_ptr<SdlRenderer> renderer;
    // Not owned here. Once its node is destroyed, this pointer and a null parent for the box
    // helpers must no longer be used.
    Canvas* canvas = nullptr;
};

TEST_F(RendererTest, MaskedRowsAreCutAndTextIsDrawn) {
    EXPECT_EQ(Screen::width(), 540) << "the renderer sets the screen size";
    // The viewport covers canvas heights 600 to 1400, and the rows inside it are placed relative
    // to its corner. The red row lands at 1100 to 1300, the green one at 1300 to 1600 and so is
    // cut at 1400, and the blue one at 300 to 500, wholly below the viewport.
    Node* viewport = box("viewport", nullptr, 100, 600, 880, 800);
    viewport->addComponent<RectMask>();
    fill("visible", viewport, 0, 500, 880, 200, {1, 0, 0});
    fill("straddling", viewport, 0, 700, 880, 300, {0, 1, 0});
    fill("masked", viewport, 0, -300, 880, 200, {0, 0, 1});
    Text* title = box("title", nullptr, 100, 1600, 880, 120)->addComponent<Text>();
    title->setFontSize(80);
    title->setColor(Color::black());
    title->setText("Chapter One");

    const Picture picture = draw();
    ASSERT_TRUE(picture.savePng(picturePath("mask")).ok());
    EXPECT_EQ(at(picture, 540, 1200), kRed);
    EXPECT_EQ(at(picture, 540, 1350), kGreen) << "the part inside the viewport is drawn";
    EXPECT_EQ(at(picture, 540, 1450), kPaper) << "the part above the viewport is cut";
    EXPECT_EQ(at(picture, 540, 400), kPaper) << "the masked row is not drawn";
    EXPECT_GT(inkIn(picture, 100, 1600, 880, 120), 500) << "the title's glyphs are drawn";
    // This area holds paper and the red row, which both have a full red channel, so the count is
    // zero unless something darker strays into it.
    EXPECT_EQ(inkIn(picture, 100, 1000, 880, 300), 0);
}

TEST_F(RendererTest, UnchangedFrameIsNotDrawnAgain) {
    Image* block = fill("block", nullptr, 0, 0, 200, 200, {1, 0, 0});
    auto texture = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{0, 0, 255, 255});
    RawImage* raw = box("raw", nullptr, 400, 0, 200, 200)->addComponent<RawImage>();
    raw->setTexture(texture);

    // The first call has no picture to keep and must draw; the second finds the scene as it was.
    EXPECT_TRUE(renderer->render(engine));
    EXPECT_FALSE(renderer->render(engine));
    engine.tick(1.0 / 30);
    EXPECT_FALSE(renderer->render(engine)) << "a tick that changes nothing draws nothing";
    EXPECT_EQ(at(renderer->readPixels().value(), 100, 100), kRed) << "the kept picture is still there";

    // The changes add up, since none is undone before the next. Each must cause exactly one new
    // drawing, after which the scene counts as unchanged again.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"colour",
         [&] {
             block->setColor({0, 1, 0});
         }},
        {"move",
         [&] {
             block->rectTransform()->setAnchoredPosition({10, 0});
         }},
        {"hide", [&] { block->node()->setActive(false); }},
        {"texture pixels",
         [&] {
             texture->setPixels({255, 255, 0, 255});
         }},
        {"new canvas", [&] { Canvas::create("second"); }},
        {"resize", [&] { ASSERT_TRUE(renderer->resize(270, 480).ok()); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_TRUE(renderer->render(engine)) << name;
        EXPECT_FALSE(renderer->render(engine)) << name;
    }
    // At 270 x 480 a canvas unit is a quarter of a pixel, so the raw image at 400 to 600 covers
    // columns 100 to 149 and rows 430 to 479. Its yellow comes from the changed texture pixels.
    EXPECT_EQ(renderer->readPixels().value().pixel(120, 470), (Rgba{255, 255, 0, 255}));
}

// Left out of the picture until its first-frame step, as a window is.
class SetUpNextFrame : public Component {
public:
    // Set in the constructor so that the mark is already there when a frame is rendered before the
    // first tick.
    SetUpNextFrame() { addKindBits(UiKind::ShownAfterStart); }

protected:
    void Start() override {}
};

TEST_F(RendererTest, ANodeWaitingForItsFirstFrameLeavesTheLastPictureStanding) {
    Node* old = fill("old", nullptr, 0, 0, 1080, 1920, {1, 0, 0})->node();
    // Makes red the last picture, the one that has to stay up during the exchange.
    draw();
    // One window replaces another in the same frame.
    old->setActive(false);
    fill("new", nullptr, 0, 0, 1080, 1920, {0, 1, 0})->node()->addComponent<SetUpNextFrame>();
    // Drawing now would show bare paper between the two windows, because the old one is hidden and
    // the new one has not started.
    EXPECT_FALSE(renderer->render(engine)) << "not drawn without either";
    EXPECT_EQ(at(renderer->readPixels().value(), 540, 960), kRed);
    // The tick gives the new node its first-frame step, and the next render may include it.
    engine.tick(1.0 / 30);
    EXPECT_EQ(at(draw(), 540, 960), kGreen) << "drawn once set up";

    // One that is never set up stops holding the picture after a few frames.
    Node* stuck = fill("stuck", nullptr, 0, 0, 1080, 1920, {0, 0, 1})->node();
    stuck->addComponent<SetUpNextFrame>();
    int held = 0;
    // No tick runs here, so the node stays waiting. Three renders keep the old picture and the
    // fourth draws, which leaves held at 3. The bound of 10 ends the loop if the picture is never
    // let go, and the check then fails.
    while (!renderer->render(engine) && held < 10)
        ++held;
    EXPECT_EQ(held, 3);
    EXPECT_EQ(at(renderer->readPixels().value(), 540, 960), kGreen) << "drawn without it";
}

TEST_F(RendererTest, CanvasesInsideTemplateRootsAreDrawnInTreeOrder) {
    // The fixture's canvas is removed so that only the two canvases built below are in the
    // picture.
    Node::destroy(canvas->node());
    engine.tick(1.0 / 30);
    // One canvas sits below a plain root node and the other is a root itself. The green one covers
    // only the left half, so the point at x 200 lies in both and shows which was drawn last, while
    // x 800 lies in the red one alone.
    Node* root = Node::create("UIRoot");
    Node* lower = UiNode::create("Canvas", root);
    lower->addComponent<Canvas>();
    fill("red", lower, 0, 0, 1080, 1920, {1, 0, 0});
    Node* upper = UiNode::create("Overlay", nullptr);
    upper->addComponent<Canvas>();
    fill("green", upper, 0, 0, 540, 1920, {0, 1, 0});

    const Picture picture = draw();
    EXPECT_EQ(at(picture, 800, 960), kRed);
    EXPECT_EQ(at(picture, 200, 960), kGreen);
}

TEST_F(RendererTest, SlicedPanelsHaveNoSeams) {
    // A 24 x 24 panel: an 8-pixel dark frame around a light centre, drawn at
    // half a pixel per unit, so the frame is 4 pixels wide on screen.
    std::vector<uint8_t> pixels(24 * 24 * 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // Indices 0 to 7 and 16 to 23 belong to the frame, which leaves 8 to 15 in both
            // directions for the centre.
            const bool frame = x < 8 || y < 8 || x >= 16 || y >= 16;
            const uint8_t value = frame ? 40 : 220;
            // Pixels are stored row by row with four bytes each, so column 1 of row 2 starts at (2
            // * 24 + 1) * 4 = 196.
            uint8_t* p = &pixels[(y * 24 + x) * 4];
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    auto sprite = std::make_shared<Sprite>("panel", std::make_shared<Texture>(24, 24, pixels),
                                           PixelRect{0, 0, 24, 24}, SpriteBorder{8, 8, 8, 8});
    // At half a pixel per unit the panel covers columns 50 to 349 and rows 710 to 909. The loops
    // below step in by the 4 pixels of the frame on each side.
    Image* panel = box("panel", nullptr, 100, 100, 600, 400)->addComponent<Image>();
    panel->setSprite(sprite);
    panel->setType(ImageType::Sliced);

    const Picture picture = draw();
    ASSERT_TRUE(picture.savePng(picturePath("sliced")).ok());
    // Inside the frame every pixel of the centre is light: a seam would show
    // the frame's colour or the paper between the slices.
    for (int y = 960 - 250 + 4; y < 960 - 50 - 4; ++y)
        for (int x = 50 + 4; x < 350 - 4; ++x)
            ASSERT_EQ(picture.pixel(x, y), (Rgba{220, 220, 220, 255})) << x << "," << y;
    // Row 800 is well away from the panel's top and bottom edges, so these four columns show the
    // left frame alone.
    for (int x = 50; x < 54; ++x)
        EXPECT_EQ(picture.pixel(x, 800), (Rgba{40, 40, 40, 255})) << "the frame keeps its width at " << x;
}

// Inverts the picture's colours, scaled by the "_Amount" parameter.
std::shared_ptr<const Shader> invertShader() {
    auto shader = std::make_shared<Shader>();
    shader->name = "Test/Invert";
    shader->draw = [](const Picture& source, Picture& destination, const Material& material) {
        const float amount = material.getFloat("_Amount");
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const Rgba p = source.pixel(x, y);
                // An amount of 0 leaves a channel as it is and an amount of 1 gives 255 - c, so
                // 255 becomes 255 + (255 - 510) = 0. The bracket is computed as an int and may go
                // negative before it is scaled.
                auto mix = [&](uint8_t c) { return static_cast<uint8_t>(c + (255 - 2 * c) * amount); };
                destination.setPixel(x, y, {mix(p.r), mix(p.g), mix(p.b), p.a});
            }
    };
    return shader;
}

// Inverts at full strength through a material and counts its calls, so a test can tell how many
// frames went through the effect.
class InvertEffect : public ImageEffect {
public:
    Material material{invertShader()};
    int frames = 0;

    void OnRenderImage(const Picture& source, Picture& destination) override {
        ++frames;
        // Has to come before the blit, since the shader reads the amount while it draws.
        material.setFloat("_Amount", 1);
        Graphics::blit(source, destination, &material);
    }
};

TEST_F(RendererTest, CameraEffectsTakeThePictureAndDrawTheTarget) {
    fill("block", nullptr, 0, 0, 1080, 1920, {1, 0, 0});
    Node* cameraNode = Node::create("Camera");
    cameraNode->addComponent<Camera>();
    InvertEffect* effect = cameraNode->addComponent<InvertEffect>();

    // Red inverted is cyan, so this also shows that the effect covers what the canvas drew
    // although the camera's node is outside the canvas.
    EXPECT_EQ(at(draw(), 540, 960), (Rgba{0, 255, 255, 255}));
    EXPECT_TRUE(renderer->render(engine)) << "effects animate, so every frame is drawn";
    // One call comes from the draw above and one from the render, although nothing in the scene
    // changed between them.
    EXPECT_EQ(effect->frames, 2);

    // With the effect off, the plain red must come back without any other change to the scene.
    effect->setEnabled(false);
    EXPECT_EQ(at(draw(), 540, 960), kRed);
}

// A camera on a node inside the canvas processes what is drawn before its
// node; what follows is drawn over the processed picture as it is.
TEST_F(RendererTest, ACameraInsideTheCanvasProcessesOnlyWhatIsDrawnBeforeIt) {
    fill("below", nullptr, 0, 0, 1080, 1920, {1, 0, 0});
    // The node serves as a place in the drawing order. Its box of 10 x 10 does not limit the
    // effect, as the point checked at (800, 960) lies far outside it.
    Node* cameraNode = box("camera", nullptr, 0, 0, 10, 10);
    cameraNode->addComponent<Camera>();
    cameraNode->addComponent<InvertEffect>();
    fill("above", nullptr, 0, 0, 540, 1920, {0, 1, 0});

    const Picture picture = draw();
    EXPECT_EQ(at(picture, 800, 960), (Rgba{0, 255, 255, 255})) << "the red below is inverted";
    // Had the effect run after this box, the green would have turned into magenta.
    EXPECT_EQ(at(picture, 200, 960), kGreen) << "the green above is drawn after the effect";

    cameraNode->setActive(false);
    EXPECT_EQ(at(draw(), 800, 960), kRed);
}

// An effect whose picture follows from its source alone (a blur behind a
// sheet): it runs again only when what lies under its cut changed, and each
// frame still equals one drawn whole.
class KeptInvertEffect : public InvertEffect {
public:
    bool reproducible() const override { return frames > 0; }
};

TEST_F(RendererTest, AnEffectRunsAgainOnlyWhenWhatLiesUnderItChanged) {
    fill("below", nullptr, 0, 0, 1080, 1920, {1, 0, 0});
    Image* under = fill("under", nullptr, 100, 100, 200, 200, {0, 0, 1});
    Node* cameraNode = box("camera", nullptr, 0, 0, 10, 10);
    cameraNode->addComponent<Camera>();
    auto* effect = cameraNode->addComponent<KeptInvertEffect>();
    Image* above = fill("above", nullptr, 0, 960, 540, 960, {0, 1, 0});
    const auto sameAsWhole = [&](const char* what) {
        SCOPED_TRACE(what);
        const Picture partial = draw();
        const int frames = effect->frames;
        renderer->invalidate();
        const Picture whole = draw();
        effect->frames = frames;
        ASSERT_EQ(partial.byteSize(), whole.byteSize());
        EXPECT_EQ(std::memcmp(partial.data(), whole.data(), whole.byteSize()), 0)
            << "the same as a whole frame";
    };

    draw();
    EXPECT_EQ(effect->frames, 1);
    EXPECT_FALSE(renderer->render(engine)) << "nothing changed, nothing is drawn";
    above->setColor({1, 1, 0});
    sameAsWhole("over the cut");
    EXPECT_EQ(effect->frames, 1) << "the kept picture stands for the effect's";
    EXPECT_EQ(at(draw(), 200, 1500), (Rgba{255, 255, 0, 255}));
    under->setColor({0, 1, 1});
    sameAsWhole("under the cut");
    EXPECT_EQ(effect->frames, 2);
    EXPECT_EQ(at(draw(), 200, 200), (Rgba{255, 0, 0, 255})) << "the cyan under it, inverted";
}

TEST_F(RendererTest, TextIsRasterisedAtTheScreenScale) {
    // Measures from the first to the last row that holds a dark pixel, both included. A picture
    // without ink gives the negative of its height.
    auto inkHeight = [](const Picture& picture) {
        int top = picture.height(), bottom = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y).r < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    Text* text = box("text", nullptr, 40, 1500, 1000, 300)->addComponent<Text>();
    text->setFont("serif");
    text->setFontSize(100);
    text->setColor(Color::black());
    // The capital reaches above the small letters and the g below the line, so the measured height
    // spans both.
    text->setText("Hxg");
    const Picture small = draw();
    ASSERT_TRUE(small.savePng(picturePath("text-540")).ok());
    // The text itself is left alone, so only the new scale can cause its glyphs to be made again.
    ASSERT_TRUE(renderer->resize(1080, 1920).ok());
    const Picture large = draw();
    ASSERT_TRUE(large.savePng(picturePath("text-1080")).ok());
    // Twice the pixels per unit should give twice the height; the 3 pixels allow for rounding and
    // soft edges. Stretching the small glyphs would pass this too, which is why the sharpness is
    // checked next.
    EXPECT_NEAR(inkHeight(large), 2 * inkHeight(small), 3);
    // Sharp edges: most ink pixels of the large picture are fully dark.
    int solid = 0, ink = 0;
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x) {
            const uint8_t r = large.pixel(x, y).r;
            ink += r < 250 ? 1 : 0;
            solid += r < 10 ? 1 : 0;
        }
    // Asks for more than 60 percent solid pixels in whole numbers: of 1000 ink pixels, at least
    // 601 must be almost black.
    EXPECT_GT(solid * 10, ink * 6);
}

// A window on SDL's dummy video driver, which needs no display, drawn by
// SDL's software renderer (the GL drivers behind the offscreen driver keep
// allocations past shutdown that the leak checker reports). The window path
// draws into its own target, so the picture reads back after presenting too.
// A 400 x 400 red picture shown on demand in a 200 x 200 box (100 x 100 pixels).
TEST_F(RendererTest, PicturesAreDecodedWhenDrawnAtTheirDrawnSizeAndLetGoOffScreen) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "cover");
    // The buffer starts at zero, so only the red and alpha bytes need to be set.
    std::vector<uint8_t> red(400 * 400 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    ASSERT_TRUE(ImageFile::savePng(folder / "cover" / "red.png", 400, 400, red).ok());
    Resources::setRoots({folder.path()});
    // The cache is shared by the whole process, and the byte counts below are only exact if it
    // starts empty.
    PictureCache::clear();
    auto green = std::make_shared<const Texture>(1, 1, std::vector<uint8_t>{0, 255, 0, 255});
    auto placeholder = std::make_shared<const Sprite>("placeholder", green, PixelRect{0, 0, 1, 1});

    Image* cover = fill("cover", nullptr, 100, 100, 200, 200, Color::white());
    Image* missing = fill("missing", nullptr, 500, 100, 200, 200, Color::white());
    cover->setPicture("cover/red", placeholder);
    // Opened before the missing picture is set and kept to the end, so the final count covers all
    // the later draws.
    LogCapture log;
    missing->setPicture("cover/none", placeholder);
    EXPECT_EQ(cover->sprite(), placeholder) << "nothing is decoded before it is drawn";
    EXPECT_EQ(PictureCache::residentBytes(), 0u);

    // Rendering is what triggers the decoding: the good picture replaces its placeholder and the
    // missing one fails and logs.
    const Picture shown = draw();
    EXPECT_EQ(at(shown, 200, 200), kRed);
    EXPECT_EQ(at(shown, 600, 200), kGreen) << "a picture that cannot be read keeps its placeholder";
    EXPECT_TRUE(log.contains(LogLevel::Error, "cover/none"));
    ASSERT_NE(cover->sprite(), placeholder);
    // The box is 100 pixels wide on screen and the file 400. The decoded width may be somewhat
    // above what is needed but never below it, as that would blur the picture.
    EXPECT_LE(cover->sprite()->width(), 112) << "decoded at the drawn size, not the file's";
    EXPECT_GE(cover->sprite()->width(), 100);
    // The failed picture must not add anything, so the total equals the pixels of the one that was
    // decoded.
    EXPECT_EQ(PictureCache::residentBytes(), cover->sprite()->texture()->pixels().size());

    // Off screen for a while as the list scrolls on: let go; back on screen: decoded again.
    for (int second = 0; second <= static_cast<int>(Image::releaseSeconds); ++second) {
        // A height of 5000 is far above the canvas top at 1920. The position shifts each second so
        // that every round has a changed scene to render.
        RectTransform::of(cover->node())->setAnchoredPosition({100, 5000.0f + float(second)});
        // Each round lasts one second and the loop includes its upper bound, so one more second
        // passes than the whole seconds of the limit.
        engine.tick(1.0);
        draw();
    }
    EXPECT_EQ(cover->sprite(), placeholder);
    EXPECT_EQ(PictureCache::residentBytes(), 0u);
    RectTransform::of(cover->node())->setAnchoredPosition({100, 100});
    EXPECT_EQ(at(draw(), 200, 200), kRed);
    EXPECT_EQ(log.count(LogLevel::Error), 1) << "a missing picture is reported once";
    // The roots are shared too and still name the temporary folder, which goes away at the end of
    // this test.
    Resources::setRoots(Resources::rootsFromEnvironment());
    PictureCache::clear();
}

// Frames where only a text changed, or a box was shown or hidden between
// quads that stay the same, draw again only that part, to the same picture
// as a whole frame; what changed under an opaque panel over the whole
// picture draws nothing.
TEST_F(RendererTest, AFrameWhereOnlyOnePartChangedRedrawsOnlyItsRectangle) {
    Image* under = fill("under", nullptr, 100, 100, 300, 300, {0, 0, 1});
    fill("panel", nullptr, 0, 0, 1080, 1920, Color{0.9f, 0.85f, 0.8f, 1});
    Text* clock = box("clock", nullptr, 100, 1600, 400, 100)->addComponent<Text>();
    clock->setFontSize(60);
    clock->setColor(Color::black());
    clock->setText("10:54:04");
    Image* badge = fill("badge", nullptr, 600, 1000, 100, 60, {1, 0, 0});
    Text* other = box("other", nullptr, 100, 200, 800, 100)->addComponent<Text>();
    other->setFontSize(60);
    other->setText("10:54:03");
    draw();
    // Each inside its rectangle in pixels, with a pixel of margin.
    const std::tuple<const char*, std::function<void()>, ClipRect> changes[] = {
        {"text", [&] { clock->setText("10:54:03"); }, {49, 109, 202, 52}},
        {"hidden", [&] { badge->node()->setActive(false); }, {300, 430, 50, 30}},
        {"shown", [&] { badge->node()->setActive(true); }, {300, 430, 50, 30}},
        {"under the panel",
         [&] {
             under->setColor({1, 0, 0});
         },
         {}},
    };
    for (const auto& [name, change, bound] : changes) {
        SCOPED_TRACE(name);
        change();
        const Picture partial = draw();
        const ClipRect area = renderer->lastFrame().redrawnArea;
        EXPECT_EQ(area.empty(), bound.empty());
        EXPECT_GE(area.x, bound.x);
        EXPECT_LE(area.right(), bound.right());
        EXPECT_GE(area.y, bound.y);
        EXPECT_LE(area.bottom(), bound.bottom());
        renderer->invalidate();
        const Picture whole = draw();
        EXPECT_EQ(renderer->lastFrame().redrawnArea, (ClipRect{0, 0, 540, 960}));
        ASSERT_EQ(partial.byteSize(), whole.byteSize());
        EXPECT_EQ(std::memcmp(partial.data(), whole.data(), whole.byteSize()), 0)
            << "the same picture as a whole frame";
    }
}

// Glyphs added to an atlas page already uploaded are uploaded alone; the
// text shows as a renderer that uploads the page whole draws it.
TEST_F(RendererTest, GlyphsAddedAfterAnUploadShowAsAWholeUploadDrawsThem) {
    Text* text = box("text", nullptr, 40, 1500, 1000, 200)->addComponent<Text>();
    text->setFontSize(63);
    text->setColor(Color::black());
    text->setText("Tide");
    draw();
    const size_t glyphs = GlyphAtlas::instance().glyphCount();
    text->setText("Tide and harbour bells");
    const Picture added = draw();
    ASSERT_GT(GlyphAtlas::instance().glyphCount(), glyphs);
    EXPECT_GT(inkIn(added, 40, 1500, 1000, 200), 1500);

    auto fresh = SdlRenderer::createHeadless(540, 960);
    ASSERT_TRUE(fresh.ok());
    fresh.value()->setClearColor(Color::white());
    fresh.value()->render(engine);
    const auto whole = fresh.value()->readPixels();
    ASSERT_TRUE(whole.ok());
    ASSERT_EQ(whole.value().byteSize(), added.byteSize());
    EXPECT_EQ(std::memcmp(whole.value().data(), added.data(), added.byteSize()), 0);
}

// Which renderer draws the scrolled frames: the headless software one, a
// window drawn in software, or a window drawn by GL (here a GL that rasterises
// on the processor, taken as a graphics card).
enum class Backend { Headless, SoftwareWindow, GlWindow };

std::unique_ptr<SdlRenderer> openRenderer(Backend backend) {
    if (backend == Backend::Headless) {
        auto created = SdlRenderer::createHeadless(540, 960);
        return created.ok() ? std::move(created.value()) : nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, backend == Backend::GlWindow ? "offscreen" : "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, backend == Backend::GlWindow ? "opengl" : "software");
    SdlRenderer::WindowSpec spec;
    spec.width = 540;
    spec.height = 960;
    spec.requireDisplay = false;
    spec.acceptProcessorGl = backend == Backend::GlWindow;
    auto opened = SdlRenderer::openWindow(spec);
    if (!opened.ok() || opened.value()->accelerated() != (backend == Backend::GlWindow))
        return nullptr;
    return std::move(opened.value());
}

// A node of `width` x `height` units with its bottom-left corner at (left, bottom) of its parent's.
Node* placedBox(Node* parent, const char* name, float left, float bottom, float width, float height) {
    RectTransform* rect = RectTransform::of(UiNode::create(name, parent));
    rect->setAnchors({0, 0}, {0, 0});
    rect->setPivot({0, 0});
    rect->setAnchoredPosition({left, bottom});
    rect->setSizeDelta({width, height});
    return rect->node();
}

// Three by three coloured checks: resampled, every pixel of them differs.
std::shared_ptr<Texture> checkedPicture() {
    std::vector<uint8_t> checks;
    for (int i = 0; i < 9; ++i)
        checks.insert(checks.end(), {uint8_t(i * 28), uint8_t(255 - i * 20), uint8_t(i % 2 * 200), 255});
    return std::make_shared<Texture>(3, 3, checks);
}

class ScrolledFrameTest : public ::testing::TestWithParam<Backend> {};

// A reader's page over a window it hides: rows of text, plain and resampled
// pictures in a masked scroll view, over a picture that does not move and
// under a translucent bar that does not either. Each scrolled frame, drawn over the last picture,
// equals the same frame drawn whole, byte for byte; whole-pixel moves move
// the pixels and draw again what came into view, the bar, the picture under
// the text and the resampled pictures the view's edges cut.
TEST_P(ScrolledFrameTest, AScrolledFrameEqualsAWholeFrame) {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver leaves allocations behind when SDL unloads it, which the
    // leak checker cannot tell from ours; the release tests draw this path.
    if (GetParam() == Backend::GlWindow)
        GTEST_SKIP() << "the GL driver's own allocations outlive it under the leak checker";
#endif
    Engine engine;
    std::unique_ptr<SdlRenderer> renderer = openRenderer(GetParam());
    if (!renderer)
        GTEST_SKIP() << "this backend cannot be opened here";
    renderer->setClearColor(Color::white());
    Canvas* canvas = Canvas::create();
    const auto box = [&](const char* name, Node* parent, float left, float bottom, float width,
                         float height) {
        return placedBox(parent ? parent : canvas->node(), name, left, bottom, width, height);
    };
    auto texture = checkedPicture();
    // A window below, hidden by the page's opaque background.
    auto belowTexture = checkedPicture();
    box("below", nullptr, 0, 300, 1080, 1500)->addComponent<RawImage>()->setTexture(belowTexture);
    Node* icon = box("icon", nullptr, 500, 1000, 40, 40);
    icon->addComponent<Image>()->setColor({1, 0, 0});
    box("page", nullptr, 0, 0, 1080, 1920)->addComponent<Image>()->setColor({0.95f, 0.93f, 0.88f, 1});
    box("watermark", nullptr, 100, 900, 250, 500)->addComponent<RawImage>()->setTexture(texture);
    Node* viewport = box("viewport", nullptr, 60, 200, 960, 1400);
    viewport->addComponent<RectMask>();
    Node* content = box("content", viewport, 0, 0, 960, 1400);
    Text* belowView = nullptr;
    for (int row = 0; row < 14; ++row) {
        Node* line = box("row", content, 0, 1300 - 130.0f * row, 960, 120);
        if (row % 3 == 0)
            box("stripe", line, 0, 0, 960, 120)->addComponent<Image>()->setColor({0.8f, 0.85f, 1, 1});
        Text* text = box("text", line, 20, 10, 700, 100)->addComponent<Text>();
        text->setFontSize(44);
        text->setColor(Color::black());
        text->setText("Line " + std::to_string(row) + " of the lantern keeper's watch");
        if (row == 13)
            belowView = text;
        box("picture", line, 760, 5, 110, 110)->addComponent<RawImage>()->setTexture(texture);
    }
    box("bar", nullptr, 0, 1500, 1080, 150)->addComponent<Image>()->setColor({0.1f, 0.1f, 0.2f, 0.5f});
    RectTransform* scroll = RectTransform::of(content);

    ASSERT_TRUE(renderer->render(engine));
    int moves = 0;
    // Whole pixels up and down, past rows that leave and come into view, and
    // half pixels, where edges round apart. An icon of the window below
    // changes with one step, its picture with another; the last row comes
    // into view with glyphs not drawn before, which the atlas adds.
    const float withIconChange = -60.0f;
    const float withHiddenPictureChange = 240.0f;
    const float withNewGlyphs = 130.0f;
    for (float step :
         {20.0f, 20.0f, withIconChange, 3.0f, withHiddenPictureChange, -2.0f, withNewGlyphs, -400.0f}) {
        SCOPED_TRACE(step);
        scroll->setAnchoredPosition(scroll->anchoredPosition() + Vec2{0, step});
        if (step == withIconChange)
            icon->getComponent<Image>()->setColor({0, 0, 1});
        if (step == withHiddenPictureChange)
            belowTexture->setPixels(
                std::vector<uint8_t>(texture->pixels().rbegin(), texture->pixels().rend()));
        const size_t glyphs = GlyphAtlas::instance().glyphCount();
        if (step == withNewGlyphs) {
            // A size of its own for each backend, as they share the atlas.
            belowView->setFontSize(50.0f + 4.0f * static_cast<float>(GetParam()));
            belowView->setText("Quayside ferries wait");
        }
        ASSERT_TRUE(renderer->render(engine));
        if (step == withNewGlyphs) {
            EXPECT_GT(GlyphAtlas::instance().glyphCount(), glyphs);
            EXPECT_NE(renderer->lastFrame().movedBy, 0) << "the pixels drawn from the atlas before stand";
        }
        if (step == withIconChange) {
            EXPECT_NE(renderer->lastFrame().movedBy, 0) << "the page still hides the window under the view";
        }
        renderer->present();
        const SdlRenderer::FrameStats stats = renderer->lastFrame();
        const auto partial = renderer->readPixels();
        if (GetParam() == Backend::SoftwareWindow) {
            const SDL_Surface* surface = SDL_GetWindowSurface(renderer->window());
            Picture shown;
            shown.resize(surface->w, surface->h);
            SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                              surface->pitch, SDL_PIXELFORMAT_RGBA32, shown.data(), surface->w * 4);
            ASSERT_TRUE(partial.ok());
            EXPECT_EQ(std::memcmp(shown.data(), partial.value().data(), shown.byteSize()), 0)
                << "the window shows the picture";
        }
        renderer->invalidate();
        ASSERT_TRUE(renderer->render(engine));
        renderer->present();
        const auto whole = renderer->readPixels();
        ASSERT_TRUE(partial.ok() && whole.ok());
        ASSERT_EQ(partial.value().byteSize(), whole.value().byteSize());
        EXPECT_EQ(std::memcmp(partial.value().data(), whole.value().data(), whole.value().byteSize()), 0)
            << "the same picture as a whole frame";
        if (stats.movedBy != 0) {
            ++moves;
            EXPECT_EQ(stats.movedBy, -static_cast<int>(step / 2)) << "up the picture as the text goes on";
            EXPECT_LT(stats.redrawnPixels, 480 * 700) << "less than the view";
        }
    }
    EXPECT_GE(moves, 4) << "the whole-pixel steps move pixels";
}

INSTANTIATE_TEST_SUITE_P(Backends, ScrolledFrameTest,
                         ::testing::Values(Backend::Headless, Backend::SoftwareWindow, Backend::GlWindow));

// Each pixel the inverse of the source's pixel three to its left (the edge
// repeated): a change reaches three pixels to its right, and the effect can
// draw again just there.
class ShiftedInvertEffect : public ImageEffect {
public:
    static constexpr int kShift = 3;
    int wholeRuns = 0;
    int partRuns = 0;

    void OnRenderImage(const Picture& source, Picture& destination) override {
        ++wholeRuns;
        drawWithin(source, destination, {0, 0, source.width(), source.height()});
    }
    bool OnRenderImagePart(const Picture& source, Picture& destination,
                           std::vector<ClipRect>& areas) override {
        ++partRuns;
        for (ClipRect& area : areas) {
            area = ClipRect{area.x, area.y, area.width + kShift, area.height}.intersection(
                {0, 0, source.width(), source.height()});
            drawWithin(source, destination, area);
        }
        return true;
    }
    bool reproducible() const override { return true; }

private:
    static void drawWithin(const Picture& source, Picture& destination, const ClipRect& area) {
        for (int y = area.y; y < area.bottom(); ++y)
            for (int x = area.x; x < area.right(); ++x) {
                const Rgba p = source.pixel(std::max(x - kShift, 0), y);
                destination.setPixel(x, y, {uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b), p.a});
            }
    }
};

class EffectFrameTest : public ::testing::TestWithParam<Backend> {};

// A sheet over a processed backdrop (a hall's countdown and corners under a
// camera effect, a dim and a sheet with a resampled picture over it): frames
// where something changed under the effect, over it, or both, drawn over the
// kept pictures, equal the same frames drawn whole, byte for byte, and the
// effect runs again only around what changed under it.
TEST_P(EffectFrameTest, FramesOverAKeptEffectEqualWholeFrames) {
#if defined(__SANITIZE_ADDRESS__)
    if (GetParam() == Backend::GlWindow)
        GTEST_SKIP() << "the GL driver's own allocations outlive it under the leak checker";
#endif
    Engine engine;
    std::unique_ptr<SdlRenderer> renderer = openRenderer(GetParam());
    if (!renderer)
        GTEST_SKIP() << "this backend cannot be opened here";
    renderer->setClearColor(Color::white());
    Canvas* canvas = Canvas::create();
    const auto box = [&](const char* name, float left, float bottom, float width, float height) {
        return placedBox(canvas->node(), name, left, bottom, width, height);
    };
    const auto text = [&](const char* name, float left, float bottom, const char* content) {
        Text* label = box(name, left, bottom, 500, 100)->addComponent<Text>();
        label->setFontSize(60);
        label->setColor(Color::black());
        label->setText(content);
        return label;
    };
    auto texture = checkedPicture();
    box("hall", 0, 0, 1080, 1920)->addComponent<Image>()->setColor({0.9f, 0.85f, 0.8f, 1});
    Text* countdown = text("countdown", 400, 1650, "01:10:27");
    Image* topLeft = box("topLeft", 0, 1880, 40, 40)->addComponent<Image>();
    Image* bottomRight = box("bottomRight", 1040, 0, 40, 40)->addComponent<Image>();
    Node* cameraNode = box("camera", 0, 0, 10, 10);
    cameraNode->addComponent<Camera>();
    auto* effect = cameraNode->addComponent<ShiftedInvertEffect>();
    box("dim", 0, 0, 1080, 1920)->addComponent<Image>()->setColor({0, 0, 0, 0.45f});
    box("sheet", 0, 0, 1080, 1000)->addComponent<Image>()->setColor({0.1f, 0.1f, 0.15f, 1});
    box("cover", 500, 1580, 110, 230)->addComponent<RawImage>()->setTexture(texture);
    Text* title = text("title", 100, 700, "Chapter 1");
    title->setColor(Color::white());

    ASSERT_TRUE(renderer->render(engine));
    renderer->present();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool under;
    };
    const std::vector<Step> steps = {
        {"the countdown", [&] { countdown->setText("01:10:21"); }, true},
        {"a corner",
         [&] {
             topLeft->setColor({0, 0, 1});
         },
         true},
        {"two places",
         [&] {
             bottomRight->setColor({0, 1, 0}), countdown->setText("01:10:12");
         },
         true},
        {"over the effect", [&] { title->setText("Chapter 7"); }, false},
        {"under and over",
         [&] {
             topLeft->setColor({1, 0, 0}), title->setText("Chapter 0");
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int partRuns = effect->partRuns;
        step.change();
        ASSERT_TRUE(renderer->render(engine));
        renderer->present();
        const SdlRenderer::FrameStats stats = renderer->lastFrame();
        EXPECT_EQ(effect->wholeRuns, 1) << "the effect is not run over the whole picture again";
        EXPECT_EQ(effect->partRuns, partRuns + (step.under ? 1 : 0));
        EXPECT_LT(stats.redrawnPixels * 8, 540 * 960) << "only around what changed";
        const auto partial = renderer->readPixels();
        ASSERT_TRUE(partial.ok());
        if (GetParam() == Backend::SoftwareWindow) {
            // The window's surface keeps no alpha, which text leaves a little below opaque.
            const SDL_Surface* surface = SDL_GetWindowSurface(renderer->window());
            Picture shown;
            shown.resize(surface->w, surface->h);
            SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                              surface->pitch, SDL_PIXELFORMAT_RGBA32, shown.data(), surface->w * 4);
            int differing = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const Rgba onWindow = shown.pixel(x, y);
                    const Rgba drawn = partial.value().pixel(x, y);
                    differing += onWindow.r != drawn.r || onWindow.g != drawn.g || onWindow.b != drawn.b;
                }
            EXPECT_EQ(differing, 0) << "the window shows the picture";
        }
        renderer->invalidate();
        ASSERT_TRUE(renderer->render(engine));
        renderer->present();
        effect->wholeRuns = 1;
        const auto whole = renderer->readPixels();
        ASSERT_TRUE(whole.ok());
        ASSERT_EQ(partial.value().byteSize(), whole.value().byteSize());
        EXPECT_EQ(std::memcmp(partial.value().data(), whole.value().data(), whole.value().byteSize()), 0)
            << "the same picture as a whole frame";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EffectFrameTest,
                         ::testing::Values(Backend::Headless, Backend::SoftwareWindow, Backend::GlWindow));

TEST(SdlRendererWindow, DrawsPresentsAndReadsBack) {
    // SDL reads the hints when it starts the video driver and creates the renderer, so they come
    // before the window is opened.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    Engine engine;
    // The window's first picture is its background, before anything is drawn.
    SdlRenderer::WindowSpec spec;
    spec.title = "test";
    spec.width = 100;
    spec.height = 200;
    // The dummy driver shows nothing and is refused unless this is turned off.
    spec.requireDisplay = false;
    auto opened = SdlRenderer::openWindow(spec);
    if (!opened.ok())
        GTEST_SKIP() << opened.error().message;
    SdlRenderer& window = *opened.value();
    EXPECT_EQ(Screen::width(), window.width());
    Canvas* canvas = Canvas::create();
    RectTransform* half = RectTransform::of(UiNode::create("half", canvas->node()));
    // Anchors from 0 to 0.5 across and 0 to 1 upwards, with no extra size, stretch the box over
    // the left half. Column 10 is therefore blue and column 90 keeps the black background.
    half->setAnchors({0, 0}, {0.5f, 1});
    half->setSizeDelta({0, 0});
    half->node()->addComponent<Image>()->setColor({0, 0, 1});

    ASSERT_TRUE(window.render(engine));
    window.present();
    // Presenting must not disturb the kept picture, so the unchanged scene needs no drawing, and a
    // second present still has a picture to show.
    EXPECT_FALSE(window.render(engine));
    window.present();
    const auto picture = window.readPixels();
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_EQ(picture.value().pixel(10, 100), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(picture.value().pixel(90, 100), (Rgba{0, 0, 0, 255}));
}

// A window opens hidden and shows only when the app has a picture for it,
// drawn whole: no blank frame is ever on screen.
TEST(SdlRendererWindow, OpensHiddenAndShowsWithItsFirstPicture) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    Engine engine;
    SdlRenderer::WindowSpec spec;
    spec.width = 100;
    spec.height = 200;
    spec.requireDisplay = false;
    auto opened = SdlRenderer::openWindow(spec);
    if (!opened.ok())
        GTEST_SKIP() << opened.error().message;
    SdlRenderer& window = *opened.value();
    EXPECT_FALSE(window.windowShown());
    EXPECT_TRUE(SDL_GetWindowFlags(window.window()) & SDL_WINDOW_HIDDEN);
    Canvas* canvas = Canvas::create();
    RectTransform* whole = RectTransform::of(UiNode::create("whole", canvas->node()));
    whole->setAnchors({0, 0}, {1, 1});
    whole->setSizeDelta({0, 0});
    whole->node()->addComponent<Image>()->setColor({0, 1, 0});
    window.render(engine);
    window.present();
    EXPECT_TRUE(SDL_GetWindowFlags(window.window()) & SDL_WINDOW_HIDDEN) << "drawing alone does not show it";

    window.showWindow(engine);
    EXPECT_TRUE(window.windowShown());
    EXPECT_FALSE(SDL_GetWindowFlags(window.window()) & SDL_WINDOW_HIDDEN);
    const SDL_Surface* surface = SDL_GetWindowSurface(window.window());
    ASSERT_TRUE(surface);
    Picture shown;
    shown.resize(surface->w, surface->h);
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGBA32, shown.data(), surface->w * 4);
    EXPECT_EQ(shown.pixel(50, 100), (Rgba{0, 255, 0, 255})) << "the picture, not the background";
}

// Drawn in software, the window keeps its picture between presents, so a
// frame where one box changed colour copies only that box to it.
TEST(SdlRendererWindow, ShowsOnlyWhatChangedOnTheWindowSurface) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    Engine engine;
    SdlRenderer::WindowSpec spec;
    spec.width = 100;
    spec.height = 200;
    spec.requireDisplay = false;
    auto opened = SdlRenderer::openWindow(spec);
    if (!opened.ok())
        GTEST_SKIP() << opened.error().message;
    SdlRenderer& window = *opened.value();
    // The partial copy checked below belongs to the software path, so an accelerated window would
    // make the rest meaningless.
    ASSERT_FALSE(window.accelerated());
    Canvas* canvas = Canvas::create();
    Image* box = nullptr;
    // Builds two blue halves with a green box in each. The pointer keeps the box of the last
    // round, which is in the upper half because anchors count from the bottom.
    for (float top : {0.0f, 0.5f}) {
        RectTransform* half = RectTransform::of(UiNode::create("half", canvas->node()));
        half->setAnchors({0, top}, {1, top + 0.5f});
        half->setSizeDelta({0, 0});
        RectTransform* inner = RectTransform::of(UiNode::create("box", half->node()));
        inner->setAnchors({0.25f, 0.25f}, {0.75f, 0.75f});
        inner->setSizeDelta({0, 0});
        half->node()->addComponent<Image>()->setColor({0, 0, 1});
        box = inner->node()->addComponent<Image>();
        box->setColor({0, 1, 0});
    }
    const auto shown = [&] {
        // The surface belongs to the window and must not be freed here.
        const SDL_Surface* surface = SDL_GetWindowSurface(window.window());
        Picture picture;
        picture.resize(surface->w, surface->h);
        // Converts the window's own format to the byte order of a Picture so the two can be
        // compared directly. The source rows may be padded, hence their pitch, while the copy is
        // packed at four bytes per pixel.
        SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGBA32, picture.data(), surface->w * 4);
        return picture;
    };
    ASSERT_TRUE(window.render(engine));
    window.present();
    // Nothing has been shown yet, so the first present has to cover the whole window.
    EXPECT_EQ(window.lastPresentedArea(), (ClipRect{0, 0, window.width(), window.height()}));

    box->setColor({1, 0, 0});
    ASSERT_TRUE(window.render(engine));
    window.present();
    const ClipRect area = window.lastPresentedArea();
    EXPECT_EQ(area, window.lastFrame().redrawnArea);
    // The box is half as wide and half as high as its half of the window: 50 x 50 = 2500 of 20000
    // pixels, or an eighth. Asking for at most a sixth leaves room for a small margin.
    EXPECT_LE(area.width * area.height * 6, window.width() * window.height()) << "only the box";
    const auto drawn = window.readPixels();
    ASSERT_TRUE(drawn.ok()) << drawn.error().message;
    const Picture onWindow = shown();
    ASSERT_EQ(onWindow.byteSize(), drawn.value().byteSize());
    // Comparing everything, not just the box, shows that the parts left out of the copy still hold
    // the first frame.
    EXPECT_EQ(std::memcmp(onWindow.data(), drawn.value().data(), onWindow.byteSize()), 0)
        << "the window shows the whole picture";
    // Picture rows count from the top, so row 50 is in the upper box that changed and row 150 in
    // the lower one that did not.
    EXPECT_EQ(onWindow.pixel(50, 50), kRed);
    EXPECT_EQ(onWindow.pixel(50, 150), kGreen);
}

// Drawn in software straight into the window's surface, which SDL makes
// anew when the window is resized: the next picture goes into the new one.
TEST(SdlRendererWindow, DrawsIntoTheNewSurfaceOfAResizedWindow) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    Engine engine;
    SdlRenderer::WindowSpec spec;
    spec.width = 100;
    spec.height = 200;
    spec.requireDisplay = false;
    auto opened = SdlRenderer::openWindow(spec);
    if (!opened.ok())
        GTEST_SKIP() << opened.error().message;
    SdlRenderer& window = *opened.value();
    ASSERT_FALSE(window.accelerated());
    Canvas* canvas = Canvas::create();
    RectTransform* whole = RectTransform::of(UiNode::create("whole", canvas->node()));
    whole->setAnchors({0, 0}, {1, 1});
    whole->setSizeDelta({0, 0});
    whole->node()->addComponent<Image>()->setColor({0, 1, 0});
    ASSERT_TRUE(window.render(engine));
    window.present();

    SDL_SetWindowSize(window.window(), 180, 320);
    ASSERT_TRUE(window.resize(180, 320).ok());
    ASSERT_TRUE(window.render(engine));
    window.present();
    const SDL_Surface* surface = SDL_GetWindowSurface(window.window());
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->w, 180);
    Picture shown;
    shown.resize(surface->w, surface->h);
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGBA32, shown.data(), surface->w * 4);
    EXPECT_EQ(shown.pixel(175, 315), kGreen) << "the whole new surface is drawn";
}

// Without a display SDL falls back to drivers that show nothing; a window
// there would run unseen, so it is refused.
TEST(SdlRendererWindow, RefusesDriversThatShowNothing) {
    for (const char* driver : {"dummy", "offscreen"}) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        // The display requirement keeps its default here, unlike in the other window tests, and
        // that is what makes the opening fail.
        SdlRenderer::WindowSpec spec;
        spec.width = 200;
        spec.height = 100;
        auto opened = SdlRenderer::openWindow(spec);
        ASSERT_FALSE(opened.ok()) << driver;
        // The message has to name the driver in quotes, so the reader learns which one SDL picked.
        EXPECT_NE(opened.error().message.find(std::string("\"") + driver + "\""), std::string::npos)
            << opened.error().message;
    }
}

TEST(SdlRendererErrors, RefusesAnEmptyPicture) {
    auto created = SdlRenderer::createHeadless(0, 100);
    ASSERT_FALSE(created.ok());
    // The refused size is part of the message, written as width x height.
    EXPECT_NE(created.error().message.find("0x100"), std::string::npos);
    auto headless = SdlRenderer::createHeadless(10, 10);
    ASSERT_TRUE(headless.ok());
    // Until a first render there is no picture to read, and that is reported as an error instead
    // of returning blank pixels.
    EXPECT_FALSE(headless.value()->readPixels().ok()) << "nothing drawn yet";
}

} // namespace
