#pragma once

#include "engine/render/FramePlan.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/DrawListBuilder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
class ImageEffect;
class Node;
class Texture;

// The SDL backend. Headless, it draws with SDL's software renderer into an
// offscreen surface. In a window it uses SDL's accelerated renderer where a
// graphics card draws, into an offscreen target copied whole to the window;
// otherwise the software renderer, straight into the window's surface, of
// which only what changed is shown. Either way the picture can be read back.
//
// Quads are drawn with SDL_RenderGeometry, one call per run of quads that
// share a texture and clip rectangle. Textures are uploaded once and again
// only when their version changes. Pictures shown on demand are decoded
// between two builds of the frame that first draws them. Creating a renderer sets Screen's size to
// the picture's, since the canvas is fitted to it.
class SdlRenderer final : public Renderer {
public:
    static DeviceResult<std::unique_ptr<SdlRenderer>> createHeadless(int width, int height);
    // Where and how a window opens.
    struct WindowSpec {
        std::string title;
        int width = 0;
        int height = 0;
        // Screen coordinates of its top-left corner; centred when absent.
        std::optional<int> x, y;
        int minWidth = 0;
        int minHeight = 0;
        // The first picture the window shows, before anything is drawn.
        Color background = Color::black();
        // SDL's stand-in drivers that show nothing ("offscreen", "dummy") are
        // refused unless this is false: a user would see no window.
        bool requireDisplay = true;
        // A GL that rasterises on the processor is taken as a graphics card,
        // so that tests can draw the card's path on a machine without one.
        bool acceptProcessorGl = false;
    };
    // Fails when there is no display.
    static DeviceResult<std::unique_ptr<SdlRenderer>> openWindow(const WindowSpec& spec);
    // Draws into a window the caller owns, which must outlive the renderer.
    static DeviceResult<std::unique_ptr<SdlRenderer>> attachToWindow(SDL_Window* window);

    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool render(const Engine& engine) override;
    bool render(const std::vector<const Canvas*>& canvases) override;
    void present() override;
    // A window opens hidden; this draws the engine's picture and shows it. Once.
    void showWindow(Engine& engine);
    bool windowShown() const { return m_windowShown; }
    void invalidate() override { m_valid = false; }
    void setClearColor(const Color& color) override;
    DeviceResult<Picture> readPixels() override;

    // Follows a new picture size (a resized window's drawable size).
    DeviceStatus resize(int width, int height);

    SDL_Window* window() const { return m_window; }
    bool accelerated() const { return m_accelerated; }

    struct FrameStats {
        size_t quads = 0;
        size_t batches = 0;
        size_t textureUploads = 0;
        size_t drawnGraphics = 0;
        size_t culledGraphics = 0;
        // The part of the picture drawn again: all of it, or what changed since the last frame.
        ClipRect redrawnArea;
        // How many pixels were drawn again, in all.
        int64_t redrawnPixels = 0;
        // Where pixels of the kept picture were moved to, and by how many rows down.
        ClipRect movedArea;
        int movedBy = 0;
    };
    // What the last drawn frame did.
    const FrameStats& lastFrame() const { return m_stats; }
    // The part of the picture the last present showed anew.
    const ClipRect& lastPresentedArea() const { return m_presentedArea; }

private:
    enum class Mode { Headless, Window };
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        uint64_t lastUsedFrame = 0;
    };
    // The effects of one camera and the node where they cut the draw order
    // (null: after everything).
    struct EffectStep {
        const Node* cutNode = nullptr;
        std::vector<ImageEffect*> effects;
    };
    struct UsedTexture {
        const Texture* texture;
        uint64_t version;
    };

    SdlRenderer(Mode mode, SDL_Window* window, bool ownsWindow, int width, int height,
                bool acceptProcessorGl = false);
    DeviceStatus createBackend();
    DeviceStatus createWindowSurfaceBackend();
    void destroyBackend();
    bool unchanged(const std::vector<const Canvas*>& canvases);
    void buildList(const std::vector<const Canvas*>& canvases);
    // False when the frame was not drawn: the kept picture stands for it.
    bool drawFrame(const std::vector<const Canvas*>& canvases);
    void collectEffectSteps();
    // Keeps the list for the next frame's comparison.
    void finishFrame();
    bool keptEffectsStand() const;
    bool drawOverKeptEffects();
    // Runs the kept effects again only where `areas` of their source changed;
    // gives in `areas` what changed in their picture. False when one cannot.
    bool runKeptEffectsPart(std::vector<ClipRect>& areas);
    // How to draw the frame over the kept picture; none when all of it must be drawn.
    std::optional<FramePlan> planFrame();
    void moveRows(const ClipRect& moved, int dy);
    // The texture that pixels of a graphics card's target move through.
    SDL_Texture* moveTarget();
    // Draws batches [first, last) of the list, inside `area`.
    void drawBatches(size_t first, size_t last, const ClipRect& area);
    void findCovers();
    SDL_Texture* textureFor(const Texture& texture);
    // Whether the pixels drawn from this texture into the kept picture are still its pixels.
    bool keptInPicture(const Texture& texture) const;
    void evictUnusedTextures();
    // Runs the effects over m_effectInput and draws their picture.
    void runImageEffects(const std::vector<ImageEffect*>& effects);
    // The target's pixels within `area` to and from a picture of its size.
    void readTarget(Picture& out, const ClipRect& area);
    void writeTarget(const Picture& picture, const ClipRect& area);
    void showTarget();

    Mode m_mode;
    SDL_Window* m_window;
    bool m_ownsWindow;
    bool m_videoStarted = false;
    bool m_windowShown = false;
    // Where the window's inside goes once it is shown; none: where the system puts it.
    struct Place {
        int x;
        int y;
    };
    std::optional<Place> m_place;
    int m_width;
    int m_height;
    // What the software renderer draws into: an offscreen picture, or the window's own surface.
    SDL_Surface* m_surface = nullptr;
    bool m_ownsSurface = false;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_target = nullptr;
    SDL_Texture* m_effectUpload = nullptr;
    SDL_Texture* m_moveScratch = nullptr;
    bool m_accelerated = false;
    bool m_acceptProcessorGl;
    Color m_clearColor = Color::black();

    std::vector<const Canvas*> m_canvases;
    DrawList m_list;
    // The list the kept picture was drawn from, to redraw only what changed.
    DrawList m_previousList;
    bool m_previousValid = false;
    DrawListBuilder m_builder;
    FramePlanner m_planner;
    // The list's opaque plain rectangles, in order: what is drawn before one
    // inside its pixels does not show.
    struct Cover {
        size_t batch;
        uint32_t vertex;
        ClipRect pixels;
    };
    std::vector<Cover> m_covers;
    std::vector<int> m_indices;
    std::vector<int> m_partIndices;
    std::unordered_map<uint64_t, CachedTexture> m_textures;
    std::vector<uint8_t> m_uploadPixels;
    uint64_t m_frame = 0;

    // What the kept picture was drawn from.
    bool m_valid = false;
    uint64_t m_drawnUiVersion = 0;
    uint64_t m_drawnScreenVersion = 0;
    std::vector<const Canvas*> m_drawnCanvases;
    std::vector<UsedTexture> m_drawnTextures;
    bool m_drawnWithEffects = false;
    bool m_pendingPresent = false;
    // Frames in a row in which the kept picture stood for one that left out
    // a window not yet set up.
    int m_heldFrames = 0;
    // Whether the list just built, and the one the kept picture was drawn
    // from, left out such a window: then the next frame is drawn anyway.
    bool m_leftOutUnstarted = false;
    bool m_drawnLeftOutUnstarted = false;
    // What the last frame drawn changed, and what the frames drawn since the last present changed.
    ClipRect m_changedArea;
    ClipRect m_presentArea;
    ClipRect m_presentedArea;

    std::vector<EffectStep> m_steps;
    // The picture the last effects ran over, and what each of them drew.
    Picture m_effectInput;
    std::vector<Picture> m_effectOutputs;
    // Whether those were one camera's effects that cut the draw order and may
    // be kept, and the batch count at the cut.
    bool m_effectsKept = false;
    std::vector<ImageEffect*> m_keptEffects;
    size_t m_keptCut = 0;
    std::vector<ClipRect> m_effectAreas;
    FrameStats m_stats;
    // Seconds each frame may spend decoding pictures; below 0: no limit.
    double m_pictureBudget;
};
