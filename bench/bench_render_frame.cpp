// Rendering benchmarks: a frame of a reading screen at 1080 x 1920 on the
// headless software renderer beside bare SDL calls that draw the same
// picture, an unchanged frame, and opening a long book (1,000 rows of 5,000
// characters laid out once) with the text memory its off-screen rows keep.
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/SdlRenderer.h"
#include "engine/res/Sprite.h"
#include "engine/res/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/DrawListBuilder.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <unordered_map>

namespace {

// Builds one reading screen through the engine and times its frames, then captures that screen's
// quads and replays them through plain SDL in two ways, so the gap between the figures is what the
// engine adds. The screen and the captured scene are built on first use, outside the timed loops,
// and kept in file-level pointers for later benchmarks. The scene refers to the screen's textures
// by address, so it must go before the screen does. The long-book benchmark drops both in that
// order, then makes an engine and renderer of its own in each iteration.
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// English-looking prose of exactly `length` bytes, different for every seed.
std::string prose(size_t length, uint32_t seed) {
    static const char* const words[] = {
        "the",     "rain",    "had",    "not",   "stopped", "since",  "morning", "and",     "Anna",
        "stood",   "at",      "window", "of",    "little",  "shop",   "watched", "carts",   "go",
        "by",      "their",   "wheels", "water", "over",    "stones", "her",     "aunt",    "said",
        "without", "looking", "up",     "from",  "ledger",  "letter", "folded",  "in",      "apron",
        "pocket",  "blue",    "seal",   "dared", "open",    "river",  "bridge",  "lantern", "quietly",
        "across",  "evening", "voice",  "door",  "light"};
    std::mt19937 random(seed);
    // Both ends of the range are included, hence the minus one: size(words) itself would read past
    // the table.
    std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
    std::uniform_int_distribution<int> sentence(6, 16);
    std::string text;
    text.reserve(length + 16);
    // The length is tested between sentences, so the last sentence usually runs past it and is cut
    // off afterwards, perhaps in mid-word. The words are plain ASCII, so the cut cannot split a
    // character.
    while (text.size() < length) {
        const int count = sentence(random);
        for (int i = 0; i < count; ++i) {
            std::string word = words[pick(random)];
            if (i == 0)
                word[0] = static_cast<char>(std::toupper(word[0]));
            text += word;
            text += i + 1 == count ? ". " : " ";
        }
    }
    text.resize(length);
    return text;
}

// The size is relative to the anchors: where they coincide it is the plain size, where they are
// apart it is added to the distance between them. A width of -80 on anchors 0 and 1 is the
// parent's width less 80, or 40 free on each side with the pivot in the middle.
RectTransform* place(Node* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                     Vec2 position, Vec2 size) {
    RectTransform* rect = RectTransform::of(UiNode::create(name, parent));
    rect->setAnchors(anchorMin, anchorMax);
    rect->setPivot(pivot);
    rect->setAnchoredPosition(position);
    rect->setSizeDelta(size);
    return rect;
}

// Six round icons side by side, 96 pixels each, in one texture.
std::shared_ptr<Texture> iconAtlas() {
    constexpr int kIcon = 96;
    // Four bytes a pixel, all zero at first. A row of the texture spans all six icons, 576 pixels,
    // so that is the stride used below.
    std::vector<uint8_t> pixels(static_cast<size_t>(kIcon) * 6 * kIcon * 4, 0);
    for (int icon = 0; icon < 6; ++icon)
        for (int y = 0; y < kIcon; ++y)
            for (int x = 0; x < kIcon; ++x) {
                // The added half measures from the middle of the pixel, which keeps the disc
                // symmetrical: columns 0 and 95 give -47.5 and 47.5.
                const float dx = static_cast<float>(x) + 0.5f - kIcon / 2.0f;
                const float dy = static_cast<float>(y) + 0.5f - kIcon / 2.0f;
                // Alpha falls from 1 to 0 between 43 and 44 pixels from the centre, which smooths
                // the rim. At 43.5 it is 0.5, stored as 127. Beyond 44 nothing shows, so about 4
                // clear pixels separate the disc from the edge of its cell.
                const float coverage =
                    std::clamp(kIcon / 2.0f - 4 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                // Pixel (10, 1) of icon 2 is at 1 * 576 + 2 * 96 + 10 = 778, so its bytes start at
                // 3112.
                uint8_t* p = &pixels[(static_cast<size_t>(y) * kIcon * 6 + icon * kIcon + x) * 4];
                // Icon 5 reaches 60 + 150 = 210 here and 200 - 125 = 75 in green, so both stay
                // within a byte. Colour is written even where alpha is 0, so a scaled icon blends
                // its rim with its own colour and not with black.
                p[0] = static_cast<uint8_t>(60 + icon * 30);
                p[1] = static_cast<uint8_t>(200 - icon * 25);
                p[2] = 180;
                p[3] = static_cast<uint8_t>(coverage * 255);
            }
    return std::make_shared<Texture>(kIcon * 6, kIcon, std::move(pixels), "icons");
}

// A reader: a title bar, a masked viewport of chapter text (about 3,000
// glyphs on screen), a bottom bar with six icons.
struct ReadingScreen {
    // Declared first, so it is built before the renderer and the canvas and destroyed after the
    // renderer.
    Engine engine;
    std::unique_ptr<SdlRenderer> renderer;
    // These two point into the node tree and are not freed here; they are valid while the engine
    // lives.
    Canvas* canvas = nullptr;
    RectTransform* content = nullptr;
    std::shared_ptr<Texture> icons = iconAtlas();

    ReadingScreen() {
        auto created = SdlRenderer::createHeadless(kWidth, kHeight);
        if (!created.ok()) {
            std::fprintf(stderr, "%s\n", created.error().message.c_str());
            std::abort();
        }
        renderer = std::move(created.value());
        renderer->setClearColor(Color::fromHex("#F6F1E7"));
        canvas = Canvas::create();
        Node* root = canvas->node();

        // Centred and 360 shorter than the screen, which leaves 180 at the top and at the bottom
        // for the two bars.
        RectTransform* viewport = place(root, "Viewport", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -360});
        viewport->node()->addComponent<RectMask>();
        // Has no height of its own. The rows hang from its top edge, so moving this one node
        // scrolls them all.
        content = place(viewport->node(), "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
        // Y grows upwards, so rows further down have more negative positions. The first starts 30
        // below the top.
        float top = -30;
        for (uint32_t row = 0; row < 8; ++row) {
            RectTransform* rect =
                place(content->node(), "Row", {0, 1}, {1, 1}, {0.5f, 1}, {0, top}, {-80, 0});
            Text* text = rect->node()->addComponent<Text>();
            text->setFont("serif");
            text->setFontSize(23);
            text->setLineSpacing(1.15f);
            text->setColor(Color::fromHex("#2B2622"));
            text->setText(prose(1200, row));
            // The preferred height depends on font, size, spacing, text and the width to wrap at,
            // so it is read after all of them are set. The next row's position needs it too.
            rect->setSizeWithCurrentAnchors(Axis::Vertical, text->preferredHeight());
            top -= text->preferredHeight() + 40;
        }

        RectTransform* title = place(root, "TitleBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 180});
        title->node()->addComponent<Image>()->setColor(Color::fromHex("#3A4A6B"));
        Text* heading = place(title->node(), "Title", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, 0})
                            ->node()
                            ->addComponent<Text>();
        heading->setFontSize(56);
        heading->setAlignment(TextAnchor::MiddleCenter);
        heading->setText("Chapter 12: The Lantern Bridge");

        RectTransform* bottom = place(root, "BottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 180});
        bottom->node()->addComponent<Image>()->setColor(Color::fromHex("#E4DCCB"));
        for (int i = 0; i < 6; ++i) {
            // Centres fall at 90, 270 and so on to 990, the middles of six cells of 180 across a
            // width of 1080.
            Image* icon = place(bottom->node(), "Icon", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f},
                                {90.0f + 180.0f * static_cast<float>(i), 0}, {120, 120})
                              ->node()
                              ->addComponent<Image>();
            icon->setSprite(std::make_shared<Sprite>("icon", icons, PixelRect{i * 96, 0, 96, 96}));
        }
        // Draws one frame here so that the one-off work of a first frame stays out of the timed
        // loops.
        renderer->render(engine);
        renderer->present();
    }
};

// The frame benchmarks share one screen; the long-book benchmark needs the
// engine gone, since one engine may exist at a time.
std::unique_ptr<ReadingScreen> s_screen;

// The reference is good until s_screen is reset; a call after that builds a new screen.
ReadingScreen& readingScreen() {
    if (!s_screen)
        s_screen = std::make_unique<ReadingScreen>();
    return *s_screen;
}

// A scroll by one unit and back: every frame is drawn in full.
void BM_ReadingFrame(benchmark::State& state) {
    ReadingScreen& screen = readingScreen();
    float offset = 0;
    for (auto _ : state) {
        // Goes 1, 0, 1, 0, so each position differs from the one before and the text does not
        // drift away over many iterations.
        offset = offset == 0 ? 1 : 0;
        screen.content->setAnchoredPosition({0, offset});
        benchmark::DoNotOptimize(screen.renderer->render(screen.engine));
        screen.renderer->present();
    }
    // Read after the loop, so both counters describe the last frame drawn.
    state.counters["glyph_quads"] = static_cast<double>(screen.renderer->lastFrame().quads);
    state.counters["batches"] = static_cast<double>(screen.renderer->lastFrame().batches);
}
BENCHMARK(BM_ReadingFrame)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
    ReadingScreen& screen = readingScreen();
    // An earlier benchmark may have left the text moved. This frame takes in any such change, so
    // the first timed one already finds nothing new.
    screen.renderer->render(screen.engine);
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.renderer->render(screen.engine));
        screen.renderer->present();
    }
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// The same picture through bare SDL calls: the quads the reading screen
// draws, captured once, replayed on a software renderer of the same size.
struct BareScene {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    DrawList list;
    // Keyed by the address of the engine's texture; the values are SDL copies owned by this
    // struct.
    std::unordered_map<const Texture*, SDL_Texture*> textures;
    // One list serves all batches. It counts from vertex 0, and a batch is drawn by passing a
    // pointer to its own first vertex.
    std::vector<int> indices;

    BareScene() {
        ReadingScreen& screen = readingScreen();
        DrawListBuilder builder(GlyphAtlas::instance());
        builder.build(*screen.canvas, list, kWidth, kHeight);
        GlyphAtlas::instance().flush();
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        for (const DrawBatch& batch : list.batches()) {
            // A batch without a texture is a plain colour fill. A texture used by several batches
            // is copied once.
            if (!batch.texture || textures.contains(batch.texture))
                continue;
            const Texture& t = *batch.texture;
            // RGBA32 means bytes in the order R, G, B, A, while ARGB8888 is a packed 32-bit value
            // and the format of the surface. Converting here keeps that work out of the timed
            // draws. Both take 4 bytes a pixel, so size and pitch are the same.
            std::vector<uint8_t> converted(t.pixels().size());
            SDL_ConvertPixels(t.width(), t.height(), SDL_PIXELFORMAT_RGBA32, t.pixels().data(), t.width() * 4,
                              SDL_PIXELFORMAT_ARGB8888, converted.data(), t.width() * 4);
            SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                     SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
            SDL_UpdateTexture(texture, nullptr, converted.data(), t.width() * 4);
            // Without blending, the transparent pixels around a glyph would overwrite the page
            // behind it.
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            textures[batch.texture] = texture;
        }
        for (size_t quad = 0; quad < list.quadCount(); ++quad) {
            // Two triangles share the diagonal from corner 0 to corner 2. Quad 1 starts at vertex
            // 4 and gives 4, 5, 6 and 4, 6, 7.
            const int first = static_cast<int>(quad * 4);
            indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    }
    // Textures belong to the renderer and the renderer draws into the surface, so they are
    // released in that order.
    ~BareScene() {
        for (auto& [source, texture] : textures)
            SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void clear() {
        SDL_RenderSetClipRect(renderer, nullptr);
        // The same colour as the reading screen's clear colour, #F6F1E7.
        SDL_SetRenderDrawColor(renderer, 0xF6, 0xF1, 0xE7, 0xFF);
        SDL_RenderClear(renderer);
    }
    void clip(const ClipRect& clip) {
        const SDL_Rect rect{clip.x, clip.y, clip.width, clip.height};
        SDL_RenderSetClipRect(renderer, &rect);
    }
};

std::unique_ptr<BareScene> s_bareScene;

BareScene& bareScene() {
    if (!s_bareScene)
        s_bareScene = std::make_unique<BareScene>();
    return *s_bareScene;
}

// One SDL_RenderCopy per glyph or sprite and one fill per bar.
void BM_ReadingFrameBareSdlCopies(benchmark::State& state) {
    BareScene& scene = bareScene();
    const auto& v = scene.list.vertices();
    for (auto _ : state) {
        scene.clear();
        for (const DrawBatch& batch : scene.list.batches()) {
            scene.clip(batch.clip);
            SDL_Texture* texture = batch.texture ? scene.textures[batch.texture] : nullptr;
            // Steps one quad at a time. Corners 0 and 2 are opposite, which is enough to describe
            // an upright rectangle; the colour of corner 0 stands for the whole quad.
            for (uint32_t i = batch.firstVertex; i < batch.firstVertex + batch.vertexCount; i += 4) {
                const DrawVertex& a = v[i];
                const DrawVertex& c = v[i + 2];
                const SDL_FRect dst{a.x, a.y, c.x - a.x, c.y - a.y};
                if (!texture) {
                    SDL_SetRenderDrawBlendMode(scene.renderer, SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(scene.renderer, a.r, a.g, a.b, a.a);
                    SDL_RenderFillRectF(scene.renderer, &dst);
                    continue;
                }
                const float w = static_cast<float>(batch.texture->width());
                const float h = static_cast<float>(batch.texture->height());
                // Turns texture coordinates from 0 to 1 back into pixels. Rounding matters because
                // the product can fall just short: a third of 576 may come out as 191.9999, which
                // must give 192, where truncation would give 191.
                const SDL_Rect src{static_cast<int>(std::lround(a.u * w)),
                                   static_cast<int>(std::lround(a.v * h)),
                                   static_cast<int>(std::lround((c.u - a.u) * w)),
                                   static_cast<int>(std::lround((c.v - a.v) * h))};
                // The tint is state kept on the texture, and quads of different colours can share
                // one, so it is set before each copy.
                SDL_SetTextureColorMod(texture, a.r, a.g, a.b);
                SDL_SetTextureAlphaMod(texture, a.a);
                SDL_RenderCopyF(scene.renderer, texture, &src, &dst);
            }
        }
        // SDL may queue draw calls. Nothing is presented here, so the flush is what makes the
        // drawing happen inside the iteration being timed.
        SDL_RenderFlush(scene.renderer);
    }
}
BENCHMARK(BM_ReadingFrameBareSdlCopies)->Unit(benchmark::kMillisecond);

// One SDL_RenderGeometry per batch over vertices made beforehand: the SDL
// work of a frame with no tree walk at all.
void BM_ReadingFrameBareSdlGeometry(benchmark::State& state) {
    BareScene& scene = bareScene();
    // Reads the engine's vertices in place, which needs DrawVertex to match SDL_Vertex in size and
    // field order: position, colour, texture coordinate. A change to either layout breaks this
    // cast without a compile error.
    const auto* v = reinterpret_cast<const SDL_Vertex*>(scene.list.vertices().data());
    for (auto _ : state) {
        scene.clear();
        for (const DrawBatch& batch : scene.list.batches()) {
            scene.clip(batch.clip);
            SDL_Texture* texture = batch.texture ? scene.textures[batch.texture] : nullptr;
            // Four vertices make six indices, so a batch of 12 vertices is 3 quads and uses the
            // first 18 indices.
            SDL_RenderGeometry(scene.renderer, texture, v + batch.firstVertex,
                               static_cast<int>(batch.vertexCount), scene.indices.data(),
                               static_cast<int>(batch.vertexCount / 4 * 6));
        }
        SDL_RenderFlush(scene.renderer);
    }
}
BENCHMARK(BM_ReadingFrameBareSdlGeometry)->Unit(benchmark::kMillisecond);

// Opening a long book: 1,000 rows of 5,000 characters under a vertical
// layout group with size fitters, built and laid out once, then one frame.
void BM_OpenLongBook(benchmark::State& state) {
    constexpr int kRows = 1000;
    constexpr size_t kCharacters = 5000;
    // Made once before the loop, so generating five million characters is not timed.
    std::vector<std::string> chapters;
    for (uint32_t row = 0; row < kRows; ++row)
        chapters.push_back(prose(kCharacters, 1000 + row));

    // The scene's batches point at textures of the screen, so the scene is released first.
    s_bareScene.reset();
    s_screen.reset();
    double bytesPerChar = 0;
    double layoutMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        auto renderer = SdlRenderer::createHeadless(kWidth, kHeight);
        Canvas* canvas = Canvas::create();
        RectTransform* viewport =
            place(canvas->node(), "Viewport", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -360});
        viewport->node()->addComponent<RectMask>();
        state.ResumeTiming();

        // A separate clock, because the benchmark's own time also includes the frame drawn at the
        // end.
        const auto start = std::chrono::steady_clock::now();
        RectTransform* content =
            place(viewport->node(), "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
        auto* group = content->node()->addComponent<VerticalLayoutGroup>();
        group->setChildControlWidth(true);
        group->setChildControlHeight(true);
        // Rows keep the height their text asks for and are not stretched to fill spare room.
        group->setChildForceExpandHeight(false);
        group->setSpacing(40);
        content->node()->addComponent<ContentSizeFitter>()->setVerticalFit(FitMode::PreferredSize);
        for (int row = 0; row < kRows; ++row) {
            Text* text = UiNode::create("Row", content->node())->addComponent<Text>();
            text->setFont("serif");
            text->setFontSize(40);
            text->setText(chapters[static_cast<size_t>(row)]);
        }
        // Runs once after all rows exist, so the whole column is laid out together and not again
        // for each added row.
        LayoutRebuilder::forceRebuild(content);
        layoutMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        renderer.value()->render(*engine);
        renderer.value()->present();

        state.PauseTiming();
        size_t bytes = 0, characters = 0;
        // Leaves out the first three rows as the ones that may be on screen. The other 997 hold
        // 4,985,000 characters, so the division below never meets zero.
        for (size_t row = 3; row < content->node()->childCount(); ++row) {
            const Text* text = content->node()->child(row)->getComponent<Text>();
            bytes += text->memoryBytes();
            characters += text->text().size();
        }
        bytesPerChar = static_cast<double>(bytes) / static_cast<double>(characters);
        // Released while timing is paused, and after the texts have been read, since they live in
        // the engine's tree. The engine must be gone before the next iteration makes another.
        renderer.value().reset();
        engine.reset();
        state.ResumeTiming();
    }
    // Both counters hold the values of the last iteration, not an average.
    state.counters["build_and_layout_ms"] = layoutMs;
    state.counters["offscreen_bytes_per_char"] = bytesPerChar;
}
// A fixed count stops the library from choosing its own number of these long iterations.
BENCHMARK(BM_OpenLongBook)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
