#include "engine/render/SdlRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/res/PictureCache.h"
#include "engine/res/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawOrder.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/UiVersion.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
// The pixel format of every texture and of the offscreen surface, so that
// the software renderer blends without converting.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
// Textures not drawn for this many frames are released; they are uploaded
// again if they come back.
constexpr uint64_t kTextureIdleFrames = 600;
// Seconds a window frame may spend decoding pictures that appear in it.
constexpr double kWindowPictureBudget = 0.008;
// Frames the kept picture may stand in for a window that is not yet set up.
constexpr int kMostHeldFrames = 3;

DeviceError sdlError(const std::string& what) {
    return DeviceError{what + ": " + SDL_GetError()};
}

// Whether the renderer draws on a graphics card. A GL that rasterises on the
// processor (a display without one) costs more than SDL's own software
// renderer and, unlike a window surface, loses the window's picture at every
// present.
bool drawsOnGpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED))
        return false;
    if (std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext())
        return true;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
    if (!name)
        return true;
    const std::string rendererName = name;
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (rendererName.find(cpu) != std::string::npos)
            return false;
    return true;
}

} // namespace

DeviceResult<std::unique_ptr<SdlRenderer>> SdlRenderer::createHeadless(int width, int height) {
    if (width <= 0 || height <= 0)
        return DeviceError{"a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                           " pixels cannot be drawn"};
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer(Mode::Headless, nullptr, false, width, height));
    if (DeviceStatus status = renderer->createBackend(); !status.ok())
        return status.error();
    return renderer;
}

DeviceResult<std::unique_ptr<SdlRenderer>> SdlRenderer::openWindow(const WindowSpec& spec) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return sdlError("cannot open a window");
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (spec.requireDisplay && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return DeviceError{"there is no display to open a window on: SDL's video driver is \"" + driver +
                           "\""};
    }
    // Hidden until the app has its first picture to show (showWindow), so the
    // window never shows uncleared or blank.
    SDL_Window* window = SDL_CreateWindow(
        spec.title.c_str(), spec.x.value_or(SDL_WINDOWPOS_CENTERED), spec.y.value_or(SDL_WINDOWPOS_CENTERED),
        spec.width, spec.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window) {
        DeviceError error = sdlError("cannot open a window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return error;
    }
    std::unique_ptr<SdlRenderer> renderer(
        new SdlRenderer(Mode::Window, window, true, spec.width, spec.height, spec.acceptProcessorGl));
    renderer->m_videoStarted = true;
    if (DeviceStatus status = renderer->createBackend(); !status.ok())
        return status.error();
    // Set once the renderer is made: making it may make the window anew, without the minimum.
    if (spec.minWidth > 0 && spec.minHeight > 0)
        SDL_SetWindowMinimumSize(window, spec.minWidth, spec.minHeight);
    renderer->setClearColor(spec.background);
    if (spec.x && spec.y)
        renderer->m_place = {*spec.x, *spec.y};
    return renderer;
}

void SdlRenderer::showWindow(Engine& engine) {
    if (!m_window || m_windowShown)
        return;
    m_windowShown = true;
    // Drawn whole before and after showing: some systems keep no picture of a
    // hidden window.
    invalidate();
    render(engine);
    present();
    SDL_ShowWindow(m_window);
    // A window manager puts a new window's frame, not its inside, at the place asked for. Once
    // shown, where it went and how large the frame is are known (the events say), and SDL moves
    // the inside to the place.
    if (m_place) {
        SDL_PumpEvents();
        SDL_SetWindowPosition(m_window, m_place->x, m_place->y);
    }
    invalidate();
    render(engine);
    present();
}

DeviceResult<std::unique_ptr<SdlRenderer>> SdlRenderer::attachToWindow(SDL_Window* window) {
    if (!window)
        return DeviceError{"cannot draw into a missing window"};
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer(Mode::Window, window, false, width, height));
    if (DeviceStatus status = renderer->createBackend(); !status.ok())
        return status.error();
    return renderer;
}

SdlRenderer::SdlRenderer(Mode mode, SDL_Window* window, bool ownsWindow, int width, int height,
                         bool acceptProcessorGl)
    : m_mode(mode)
    , m_window(window)
    , m_ownsWindow(ownsWindow)
    , m_width(width)
    , m_height(height)
    , m_acceptProcessorGl(acceptProcessorGl)
    , m_builder(GlyphAtlas::instance())
    // Headless pictures are drawn only when asked for, so each shows every picture it holds.
    , m_pictureBudget(mode == Mode::Headless ? -1.0 : kWindowPictureBudget) {}

SdlRenderer::~SdlRenderer() {
    destroyBackend();
    if (m_ownsWindow && m_window)
        SDL_DestroyWindow(m_window);
    if (m_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

DeviceStatus SdlRenderer::createBackend() {
    if (m_mode == Mode::Headless) {
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, kFormat);
        if (!m_surface)
            return sdlError("cannot create an offscreen picture");
        m_ownsSurface = true;
        m_renderer = SDL_CreateSoftwareRenderer(m_surface);
        if (!m_renderer)
            return sdlError("cannot create the software renderer");
    } else {
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (m_renderer && !m_acceptProcessorGl && !drawsOnGpu(m_renderer)) {
            SDL_DestroyRenderer(m_renderer);
            m_renderer = nullptr;
        }
        if (m_renderer) {
            m_accelerated = true;
            SDL_GetRendererOutputSize(m_renderer, &m_width, &m_height);
            if (SDL_RenderTargetSupported(m_renderer)) {
                m_target =
                    SDL_CreateTexture(m_renderer, kFormat, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
                if (m_target)
                    SDL_SetRenderTarget(m_renderer, m_target);
            }
        } else if (DeviceStatus status = createWindowSurfaceBackend(); !status.ok()) {
            return status;
        }
    }
    // Untextured geometry (plain colour rectangles) blends with the renderer's
    // draw mode, which starts as no blending: transparent colours would come out opaque.
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    Screen::setSize(m_width, m_height);
    m_valid = false;
    return {};
}

// Without a graphics card the software renderer draws into the window's own
// surface, which keeps its pixels between presents, and only what changed is
// shown. SDL would otherwise put that surface behind a GL texture shown whole
// each time. The surface is the window's: SDL makes it anew when the window
// is resized, and resize() draws into the new one.
DeviceStatus SdlRenderer::createWindowSurfaceBackend() {
    m_accelerated = false;
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    m_surface = SDL_GetWindowSurface(m_window);
    if (!m_surface)
        return sdlError("cannot draw into the window");
    m_ownsSurface = false;
    m_width = m_surface->w;
    m_height = m_surface->h;
    m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_renderer)
        return sdlError("cannot create the software renderer");
    return {};
}

void SdlRenderer::destroyBackend() {
    for (auto& [id, cached] : m_textures)
        SDL_DestroyTexture(cached.texture);
    m_textures.clear();
    m_drawnTextures.clear();
    if (m_effectUpload)
        SDL_DestroyTexture(m_effectUpload);
    if (m_moveScratch)
        SDL_DestroyTexture(m_moveScratch);
    m_moveScratch = nullptr;
    if (m_target)
        SDL_DestroyTexture(m_target);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_surface && m_ownsSurface)
        SDL_FreeSurface(m_surface);
    m_effectUpload = nullptr;
    m_target = nullptr;
    m_renderer = nullptr;
    m_surface = nullptr;
    m_valid = false;
}

DeviceStatus SdlRenderer::resize(int width, int height) {
    if (m_mode == Mode::Window)
        SDL_GetWindowSize(m_window, &width, &height);
    if (width <= 0 || height <= 0)
        return DeviceError{"cannot resize the picture to " + std::to_string(width) + "x" +
                           std::to_string(height)};
    if (m_mode == Mode::Headless && width == m_width && height == m_height)
        return {};
    destroyBackend();
    m_width = width;
    m_height = height;
    return createBackend();
}

void SdlRenderer::setClearColor(const Color& color) {
    if (color == m_clearColor)
        return;
    m_clearColor = color;
    m_valid = false;
}

bool SdlRenderer::render(const Engine& engine) {
    DrawOrder::drawnCanvases(engine, m_canvases);
    return render(m_canvases);
}

bool SdlRenderer::render(const std::vector<const Canvas*>& canvases) {
    collectEffectSteps();
    if ((m_steps.empty() || keptEffectsStand()) && !PictureCache::hasQueued() && unchanged(canvases))
        return false;
    if (!drawFrame(canvases))
        return false;
    // Read after drawing: fitting a canvas to a new screen size changes
    // rectangles, and that change is part of this picture.
    m_drawnUiVersion = UiVersion::current();
    m_drawnScreenVersion = Screen::version();
    m_drawnCanvases = canvases;
    m_drawnWithEffects = !m_steps.empty();
    if (m_steps.empty())
        m_effectsKept = false;
    m_drawnLeftOutUnstarted = m_leftOutUnstarted;
    m_valid = true;
    m_presentArea = m_pendingPresent ? m_presentArea.bounding(m_changedArea) : m_changedArea;
    m_pendingPresent = true;
    return true;
}

void SdlRenderer::collectEffectSteps() {
    m_steps.clear();
    for (Camera* camera : Camera::live()) {
        EffectStep step;
        camera->collectEffects(step.effects);
        if (step.effects.empty())
            continue;
        step.cutNode = Canvas::of(camera->node()) ? camera->node() : nullptr;
        m_steps.push_back(std::move(step));
    }
}

// The versions say whether anything moved; a picture that effects drew is
// drawn again, as the effects animate or may just have been removed. Every texture drawn last time is
// still alive when the UI version is unchanged: dropping one means changing or
// destroying the graphic that held it, which bumps the version.
bool SdlRenderer::unchanged(const std::vector<const Canvas*>& canvases) {
    if (!m_valid || (m_drawnWithEffects && !keptEffectsStand()) || m_drawnLeftOutUnstarted ||
        UiVersion::current() != m_drawnUiVersion || Screen::version() != m_drawnScreenVersion ||
        canvases != m_drawnCanvases)
        return false;
    return std::all_of(m_drawnTextures.begin(), m_drawnTextures.end(),
                       [](const UsedTexture& used) { return used.texture->version() == used.version; });
}

void SdlRenderer::buildList(const std::vector<const Canvas*>& canvases) {
    m_stats = {};
    m_list.reset(m_width, m_height);
    std::vector<const Node*> cutNodes;
    for (const EffectStep& step : m_steps)
        cutNodes.push_back(step.cutNode);
    m_builder.setCutNodes(std::move(cutNodes));
    m_leftOutUnstarted = false;
    for (const Canvas* canvas : canvases) {
        m_builder.append(*canvas, m_list);
        m_stats.drawnGraphics += m_builder.drawnGraphics();
        m_stats.culledGraphics += m_builder.culledGraphics();
        m_leftOutUnstarted = m_leftOutUnstarted || m_builder.leftOutUnstarted();
    }
}

bool SdlRenderer::drawFrame(const std::vector<const Canvas*>& canvases) {
    ++m_frame;
    PictureCache::releaseFresh();
    buildList(canvases);
    // Pictures first drawn in this frame are decoded now and the list built
    // again with them; what the budget leaves shows its placeholder until a
    // later frame, which is asked for.
    if (PictureCache::hasQueued() && PictureCache::decodeQueued(m_pictureBudget)) {
        UiVersion::bump();
        buildList(canvases);
    }
    // A window opened in this frame is set up in the next: until then the
    // screen keeps what it showed (the window it replaces, say), rather than
    // a frame without either. A window that never gets set up is shown
    // without after a few frames.
    if (m_leftOutUnstarted && m_valid && m_heldFrames < kMostHeldFrames) {
        ++m_heldFrames;
        if (Engine::hasInstance())
            Engine::instance().requestNextFrame();
        return false;
    }
    m_heldFrames = 0;
    if ((m_leftOutUnstarted || PictureCache::hasQueued()) && Engine::hasInstance())
        Engine::instance().requestNextFrame();
    GlyphAtlas::instance().flush();
    findCovers();

    const std::optional<FramePlan> plan = planFrame();
    SDL_SetRenderDrawColor(m_renderer, static_cast<Uint8>(m_clearColor.r * 255),
                           static_cast<Uint8>(m_clearColor.g * 255), static_cast<Uint8>(m_clearColor.b * 255),
                           static_cast<Uint8>(m_clearColor.a * 255));
    m_drawnTextures.clear();
    const size_t batchCount = m_list.batches().size();
    m_stats.quads = m_list.quadCount();
    m_stats.batches = batchCount;
    if (plan) {
        if (!plan->moved.empty())
            moveRows(plan->moved, plan->dy);
        m_stats.redrawnArea = {};
        for (const ClipRect& rect : plan->redraw) {
            const SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
            SDL_RenderSetClipRect(m_renderer, &area);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(m_renderer, &area);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
            drawBatches(0, batchCount, rect);
            m_stats.redrawnArea = m_stats.redrawnArea.bounding(rect);
            m_stats.redrawnPixels += static_cast<int64_t>(rect.width) * rect.height;
        }
        // Textures of quads outside what was drawn again are still in the picture.
        for (const DrawBatch& batch : m_list.batches())
            if (batch.texture)
                textureFor(*batch.texture);
        m_stats.movedArea = plan->moved;
        m_stats.movedBy = plan->dy;
        m_changedArea = m_stats.redrawnArea.bounding(plan->moved);
        finishFrame();
        return true;
    }
    const ClipRect area{0, 0, m_width, m_height};
    if (drawOverKeptEffects()) {
        finishFrame();
        return true;
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_RenderClear(m_renderer);
    // Each camera's effects run where its node lies in the draw order; those
    // of cameras outside the canvases (or on nodes not drawn) run at the end.
    // A frame with effects is always drawn whole.
    std::vector<size_t> order(m_steps.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto cutOf = [&](size_t step) {
        const size_t cut = m_builder.cuts()[step];
        return m_steps[step].cutNode && cut != DrawListBuilder::npos ? cut : batchCount;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cutOf(a) < cutOf(b); });
    size_t drawn = 0;
    for (size_t step : order) {
        drawBatches(drawn, cutOf(step), area);
        drawn = cutOf(step);
        readTarget(m_effectInput, area);
        runImageEffects(m_steps[step].effects);
        m_keptCut = cutOf(step);
    }
    drawBatches(drawn, batchCount, area);
    m_stats.redrawnArea = area;
    m_stats.redrawnPixels = static_cast<int64_t>(m_width) * m_height;
    m_changedArea = area;
    finishFrame();
    return true;
}

void SdlRenderer::finishFrame() {
    std::swap(m_list, m_previousList);
    m_previousValid = true;
    if (m_frame % 60 == 0)
        evictUnusedTextures();
}

// One camera's effects, cutting the draw order, whose pictures the last frame
// kept: they stand for this frame's as long as what lies under the cut is the
// same; a few quads changed there are drawn over the kept source and the
// effects run again on it. Either way the rest of the frame is drawn whole over them.
bool SdlRenderer::keptEffectsStand() const {
    if (!m_effectsKept || m_steps.size() != 1 || !m_steps[0].cutNode || m_steps[0].effects != m_keptEffects)
        return false;
    return std::all_of(m_keptEffects.begin(), m_keptEffects.end(),
                       [](const ImageEffect* effect) { return effect->reproducible(); });
}

// The changed quads under the cut are drawn over the kept source, the
// effects run again where that reaches, and what lies over the cut is drawn
// again there and where it changed itself.
bool SdlRenderer::drawOverKeptEffects() {
    if (!keptEffectsStand() || !m_valid || !m_previousValid || Screen::version() != m_drawnScreenVersion ||
        m_effectInput.width() != m_width || m_effectInput.height() != m_height ||
        m_effectOutputs.size() != m_keptEffects.size())
        return false;
    const size_t cut = m_builder.cuts()[0];
    if (cut == DrawListBuilder::npos)
        return false;
    const auto uploaded = [this](const Texture& texture) { return keptInPicture(texture); };
    const std::optional<FramePlan> under =
        m_planner.planFirstBatches(m_previousList, m_keptCut, m_list, cut, uploaded);
    if (!under || !under->moved.empty())
        return false;
    const ClipRect whole{0, 0, m_width, m_height};
    m_effectAreas = under->redraw;
    bool partly = true;
    if (!under->redraw.empty()) {
        for (const ClipRect& rect : under->redraw) {
            writeTarget(m_effectInput, rect);
            const SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
            SDL_RenderSetClipRect(m_renderer, &area);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(m_renderer, &area);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
            drawBatches(0, cut, rect);
            readTarget(m_effectInput, rect);
        }
        partly = runKeptEffectsPart(m_effectAreas);
        if (!partly)
            runImageEffects(m_steps[0].effects);
    }
    // Where the source was drawn the target does not show the effects' picture yet.
    m_effectAreas.insert(m_effectAreas.end(), under->redraw.begin(), under->redraw.end());
    const std::optional<FramePlan> over =
        partly ? m_planner.planLastBatches(m_previousList, m_keptCut, m_list, cut, m_effectAreas, uploaded)
               : std::nullopt;
    const Picture& effectsPicture = m_effectOutputs.back();
    m_stats.redrawnArea = {};
    m_stats.redrawnPixels = 0;
    if (over) {
        for (const ClipRect& rect : over->redraw) {
            writeTarget(effectsPicture, rect);
            drawBatches(cut, m_list.batches().size(), rect);
            m_stats.redrawnArea = m_stats.redrawnArea.bounding(rect);
            m_stats.redrawnPixels += static_cast<int64_t>(rect.width) * rect.height;
        }
    } else {
        if (partly)
            writeTarget(effectsPicture, whole);
        drawBatches(cut, m_list.batches().size(), whole);
        m_stats.redrawnArea = whole;
        m_stats.redrawnPixels = static_cast<int64_t>(m_width) * m_height;
    }
    // Textures of quads outside what was drawn again are in the kept pictures.
    for (const DrawBatch& batch : m_list.batches())
        if (batch.texture)
            textureFor(*batch.texture);
    m_changedArea = m_stats.redrawnArea;
    m_keptCut = cut;
    return true;
}

bool SdlRenderer::runKeptEffectsPart(std::vector<ClipRect>& areas) {
    const Picture* source = &m_effectInput;
    for (size_t i = 0; i < m_keptEffects.size(); ++i) {
        if (!m_keptEffects[i]->OnRenderImagePart(*source, m_effectOutputs[i], areas))
            return false;
        source = &m_effectOutputs[i];
    }
    return true;
}

// The kept picture can stand for the parts of the frame that did not change
// when it was drawn from a list of the same size, and without effects, which
// change all of it.
std::optional<FramePlan> SdlRenderer::planFrame() {
    if (!m_valid || !m_previousValid || m_drawnWithEffects || !m_steps.empty() ||
        Screen::version() != m_drawnScreenVersion || m_previousList.width() != m_width ||
        m_previousList.height() != m_height)
        return std::nullopt;
    std::optional<FramePlan> plan = m_planner.plan(
        m_previousList, m_list, [this](const Texture& texture) { return keptInPicture(texture); });
    // A graphics card's target can only move pixels through a second texture.
    if (plan && !plan->moved.empty() && !m_surface && !moveTarget())
        return std::nullopt;
    return plan;
}

namespace {
// Moves rows of a surface by dy, so that `moved` holds what lay dy rows above
// (dy > 0) or below it.
void moveSurfaceRows(SDL_Surface& surface, const ClipRect& moved, int dy) {
    if (SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) != 0)
        return;
    auto* pixels = static_cast<uint8_t*>(surface.pixels);
    const int pitch = surface.pitch;
    const int pixelBytes = surface.format->BytesPerPixel;
    const size_t bytes = static_cast<size_t>(moved.width) * pixelBytes;
    const auto row = [&](int y) {
        return pixels + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(moved.x) * pixelBytes;
    };
    if (dy > 0)
        for (int y = moved.bottom() - 1; y >= moved.y; --y)
            std::memcpy(row(y), row(y - dy), bytes);
    else
        for (int y = moved.y; y < moved.bottom(); ++y)
            std::memcpy(row(y), row(y - dy), bytes);
    if (SDL_MUSTLOCK(&surface))
        SDL_UnlockSurface(&surface);
}
} // namespace

void SdlRenderer::moveRows(const ClipRect& moved, int dy) {
    if (m_surface) {
        SDL_RenderFlush(m_renderer);
        moveSurfaceRows(*m_surface, moved, dy);
        return;
    }
    SDL_Texture* scratch = moveTarget();
    const SDL_Rect from{moved.x, moved.y - dy, moved.width, moved.height};
    const SDL_Rect to{moved.x, moved.y, moved.width, moved.height};
    SDL_SetRenderTarget(m_renderer, scratch);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_RenderCopy(m_renderer, m_target, &from, &from);
    SDL_SetRenderTarget(m_renderer, m_target);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_RenderCopy(m_renderer, scratch, &from, &to);
}

SDL_Texture* SdlRenderer::moveTarget() {
    if (m_moveScratch || !m_target)
        return m_moveScratch;
    m_moveScratch = SDL_CreateTexture(m_renderer, kFormat, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
    if (!m_moveScratch)
        return nullptr;
    // Copied pixel for pixel: no blending, no filtering.
    for (SDL_Texture* texture : {m_moveScratch, m_target}) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    }
    return m_moveScratch;
}

void SdlRenderer::drawBatches(size_t first, size_t last, const ClipRect& area) {
    const auto& batches = m_list.batches();
    uint32_t largest = 0;
    for (size_t i = first; i < last; ++i)
        largest = std::max(largest, batches[i].vertexCount);
    // One index pattern serves every batch: each call's indices count from
    // its own first vertex.
    const size_t needed = static_cast<size_t>(largest / 4) * 6;
    for (size_t quad = m_indices.size() / 6; quad * 6 < needed; ++quad) {
        const int first = static_cast<int>(quad * 4);
        m_indices.insert(m_indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }

    // What lies under an opaque plain rectangle holding all of the area does
    // not show (a window under the one in front); its textures stay uploaded.
    uint32_t hiddenVertices = 0;
    for (auto cover = m_covers.rbegin(); cover != m_covers.rend(); ++cover)
        if (cover->batch >= first && cover->batch < last && cover->pixels.contains(area)) {
            for (size_t i = first; i < cover->batch; ++i)
                if (batches[i].texture)
                    textureFor(*batches[i].texture);
            first = cover->batch;
            hiddenVertices = cover->vertex;
            break;
        }

    const ClipRect whole{0, 0, m_width, m_height};
    const bool part = !(area == whole);
    const DrawVertex* drawVertices = m_list.vertices().data();
    const auto* vertices = reinterpret_cast<const SDL_Vertex*>(drawVertices);
    for (size_t i = first; i < last; ++i) {
        const DrawBatch& batch = batches[i];
        const ClipRect clipped = batch.clip.intersection(area);
        if (clipped.empty())
            continue;
        const uint32_t firstVertex = batch.firstVertex + (i == first ? hiddenVertices : 0);
        const uint32_t vertexCount = batch.firstVertex + batch.vertexCount - firstVertex;
        // Drawing part of the picture, only the quads that reach into it are
        // handed over: the renderer would otherwise prepare every quad.
        const int* indices = m_indices.data();
        int indexCount = static_cast<int>(vertexCount / 4 * 6);
        if (part) {
            m_partIndices.clear();
            for (uint32_t v = 0; v + 4 <= vertexCount; v += 4) {
                const DrawVertex* quad = drawVertices + firstVertex + v;
                float left = quad[0].x, top = quad[0].y, right = quad[0].x, bottom = quad[0].y;
                for (int corner = 1; corner < 4; ++corner) {
                    left = std::min(left, quad[corner].x);
                    top = std::min(top, quad[corner].y);
                    right = std::max(right, quad[corner].x);
                    bottom = std::max(bottom, quad[corner].y);
                }
                if (clipped.overlaps(left - 1, top - 1, right + 1, bottom + 1))
                    m_partIndices.insert(m_partIndices.end(), m_indices.begin() + v / 4 * 6,
                                         m_indices.begin() + v / 4 * 6 + 6);
            }
            if (m_partIndices.empty())
                continue;
            indices = m_partIndices.data();
            indexCount = static_cast<int>(m_partIndices.size());
        }
        SDL_Texture* texture = nullptr;
        if (batch.texture) {
            texture = textureFor(*batch.texture);
            if (!texture)
                continue;
        }
        if (clipped == whole) {
            SDL_RenderSetClipRect(m_renderer, nullptr);
        } else {
            const SDL_Rect clip{clipped.x, clipped.y, clipped.width, clipped.height};
            SDL_RenderSetClipRect(m_renderer, &clip);
        }
        SDL_RenderGeometry(m_renderer, texture, vertices + firstVertex, static_cast<int>(vertexCount),
                           indices, indexCount);
    }
}

void SdlRenderer::findCovers() {
    m_covers.clear();
    const auto& batches = m_list.batches();
    const DrawVertex* vertices = m_list.vertices().data();
    for (size_t i = 0; i < batches.size(); ++i) {
        const DrawBatch& batch = batches[i];
        if (batch.texture)
            continue;
        for (uint32_t v = 0; v + 4 <= batch.vertexCount; v += 4)
            if (const ClipRect pixels = opaqueCoverOf(vertices + batch.firstVertex + v, nullptr, batch.clip);
                !pixels.empty())
                m_covers.push_back({i, v, pixels});
    }
}

SDL_Texture* SdlRenderer::textureFor(const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0 ||
        texture.pixels().size() < static_cast<size_t>(texture.width()) * texture.height() * 4)
        return nullptr;
    CachedTexture& cached = m_textures[texture.id()];
    if (!cached.texture) {
        cached.texture = SDL_CreateTexture(m_renderer, kFormat, SDL_TEXTUREACCESS_STATIC, texture.width(),
                                           texture.height());
        if (!cached.texture) {
            Debug::LogError("Cannot upload texture \"" + texture.name() + "\": " + SDL_GetError());
            m_textures.erase(texture.id());
            return nullptr;
        }
        SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeLinear);
    }
    if (cached.version != texture.version()) {
        // A texture uploaded before needs only the part written since.
        const PixelRect part = cached.version == 0 ? PixelRect{0, 0, texture.width(), texture.height()}
                                                   : texture.changedSince(cached.version);
        const int pitch = part.width * 4;
        m_uploadPixels.resize(static_cast<size_t>(pitch) * part.height);
        SDL_ConvertPixels(part.width, part.height, SDL_PIXELFORMAT_RGBA32,
                          texture.pixels().data() +
                              (static_cast<size_t>(part.y) * texture.width() + part.x) * 4,
                          texture.width() * 4, kFormat, m_uploadPixels.data(), pitch);
        const SDL_Rect rect{part.x, part.y, part.width, part.height};
        SDL_UpdateTexture(cached.texture, &rect, m_uploadPixels.data(), pitch);
        cached.version = texture.version();
        ++m_stats.textureUploads;
    }
    if (cached.lastUsedFrame != m_frame) {
        cached.lastUsedFrame = m_frame;
        m_drawnTextures.push_back({&texture, texture.version()});
    }
    return cached.texture;
}

bool SdlRenderer::keptInPicture(const Texture& texture) const {
    const auto cached = m_textures.find(texture.id());
    return cached != m_textures.end() && cached->second.version >= texture.keptSince();
}

void SdlRenderer::evictUnusedTextures() {
    std::erase_if(m_textures, [this](const auto& entry) {
        if (m_frame - entry.second.lastUsedFrame < kTextureIdleFrames)
            return false;
        SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

void SdlRenderer::runImageEffects(const std::vector<ImageEffect*>& effects) {
    m_effectOutputs.resize(effects.size());
    const Picture* source = &m_effectInput;
    for (size_t i = 0; i < effects.size(); ++i) {
        m_effectOutputs[i].resize(m_width, m_height);
        effects[i]->OnRenderImage(*source, m_effectOutputs[i]);
        source = &m_effectOutputs[i];
    }
    writeTarget(*source, {0, 0, m_width, m_height});
    m_effectsKept = m_steps.size() == 1 && m_steps[0].cutNode &&
                    std::all_of(effects.begin(), effects.end(),
                                [](const ImageEffect* effect) { return effect->reproducible(); });
    if (m_effectsKept)
        m_keptEffects = effects;
}

void SdlRenderer::readTarget(Picture& out, const ClipRect& area) {
    out.resize(m_width, m_height);
    uint8_t* pixels = out.data() + (static_cast<size_t>(area.y) * m_width + area.x) * 4;
    if (m_surface) {
        SDL_RenderFlush(m_renderer);
        SDL_ConvertPixels(area.width, area.height, m_surface->format->format,
                          static_cast<uint8_t*>(m_surface->pixels) + area.y * m_surface->pitch + area.x * 4,
                          m_surface->pitch, SDL_PIXELFORMAT_RGBA32, pixels, m_width * 4);
        return;
    }
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    SDL_RenderReadPixels(m_renderer, &rect, SDL_PIXELFORMAT_RGBA32, pixels, m_width * 4);
}

void SdlRenderer::writeTarget(const Picture& picture, const ClipRect& area) {
    const uint8_t* pixels = picture.data() + (static_cast<size_t>(area.y) * m_width + area.x) * 4;
    if (m_surface) {
        SDL_RenderFlush(m_renderer);
        SDL_ConvertPixels(area.width, area.height, SDL_PIXELFORMAT_RGBA32, pixels, m_width * 4,
                          m_surface->format->format,
                          static_cast<uint8_t*>(m_surface->pixels) + area.y * m_surface->pitch + area.x * 4,
                          m_surface->pitch);
        return;
    }
    if (!m_effectUpload) {
        m_effectUpload = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                           m_width, m_height);
        if (!m_effectUpload) {
            Debug::LogError(std::string("Cannot show the image effects' picture: ") + SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(m_effectUpload, SDL_BLENDMODE_NONE);
    }
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    SDL_UpdateTexture(m_effectUpload, &rect, pixels, m_width * 4);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_RenderCopy(m_renderer, m_effectUpload, &rect, &rect);
}

void SdlRenderer::present() {
    if (!m_pendingPresent)
        return;
    m_pendingPresent = false;
    m_presentedArea = m_presentArea;
    if (m_mode == Mode::Headless) {
        SDL_RenderFlush(m_renderer);
        return;
    }
    if (m_surface) {
        SDL_RenderFlush(m_renderer);
        if (m_presentArea.empty())
            return;
        const SDL_Rect area{m_presentArea.x, m_presentArea.y, m_presentArea.width, m_presentArea.height};
        SDL_UpdateWindowSurfaceRects(m_window, &area, 1);
        return;
    }
    // A GL back buffer holds nothing after a present, so the window is shown whole.
    m_presentedArea = {0, 0, m_width, m_height};
    if (m_target) {
        SDL_SetRenderTarget(m_renderer, nullptr);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_RenderCopy(m_renderer, m_target, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
        SDL_SetRenderTarget(m_renderer, m_target);
        return;
    }
    SDL_RenderPresent(m_renderer);
}

DeviceResult<Picture> SdlRenderer::readPixels() {
    if (!m_valid)
        return DeviceError{"no picture has been drawn yet"};
    Picture picture;
    readTarget(picture, {0, 0, m_width, m_height});
    return picture;
}
