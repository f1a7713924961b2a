#pragma once

#include "engine/ui/DrawList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Texture;

// How a frame can be drawn over the picture kept from the last one so that
// the result equals drawing it whole, byte for byte: the rows of `moved` are
// first taken from the kept picture `dy` pixels up or down (a scroll view
// whose content moved by whole pixels), then every rectangle of `redraw` is
// cleared and drawn again with whatever the frame has there.
struct FramePlan {
    // Where the moved pixels land; empty when nothing moves.
    ClipRect moved;
    // Pixels down the picture (negative: up) that they move by.
    int dy = 0;
    std::vector<ClipRect> redraw;
};

// The pixels that an opaque plain rectangle (an untextured quad of one
// opaque colour with corners on whole pixels) paints over whatever was drawn
// before it, inside its clip; empty for any other quad.
ClipRect opaqueCoverOf(const DrawVertex* quad, const Texture* texture, const ClipRect& clip);

// Works out the plan by comparing the new frame's draw list with the one the
// kept picture was drawn from. The kinds of quads whose pixels a renderer
// draws the same wherever they lie and however they are cut are the only ones
// moved or kept: whole-pixel corners, and textures either drawn at their own
// size or wholly inside what is drawn again. Past half the picture a whole
// frame costs about the same, and none is given.
class FramePlanner {
public:
    // Whether the pixels the kept picture drew from this texture are still
    // the texture's (uploaded at a version it keeps them since); quads of
    // other textures are never kept.
    using TextureCheck = std::function<bool(const Texture&)>;

    std::optional<FramePlan> plan(const DrawList& previous, const DrawList& current,
                                  const TextureCheck& uploaded);
    // The same for the first batches of each list only (what lies under a
    // camera effect), where only quads that changed in place are drawn again.
    std::optional<FramePlan> planFirstBatches(const DrawList& previous, size_t previousBatches,
                                              const DrawList& current, size_t currentBatches,
                                              const TextureCheck& uploaded);
    // The same for the batches from the given ones on (what lies over a
    // camera effect), where `alsoRedrawn` (what the effect drew again) is
    // drawn again too.
    std::optional<FramePlan> planLastBatches(const DrawList& previous, size_t previousFirst,
                                             const DrawList& current, size_t currentFirst,
                                             const std::vector<ClipRect>& alsoRedrawn,
                                             const TextureCheck& uploaded);

private:
    struct Quad {
        const DrawVertex* vertices;
        const Texture* texture;
        ClipRect clip;
    };

    static bool same(const Quad& a, const Quad& b);
    // The quads of batches [first, last).
    static void flatten(const DrawList& list, size_t first, size_t last, std::vector<Quad>& out);
    // Compares batches [first, last) of each list.
    std::optional<FramePlan> planInPlace(const DrawList& previous, size_t previousFirst, size_t previousLast,
                                         const DrawList& current, size_t currentFirst,
                                         size_t currentLast) const;
    struct SharedEnds {
        size_t prefix = 0;
        size_t suffix = 0;
    };
    // How many quads at the start and at the end of the two frames are the same.
    SharedEnds sharedEnds() const;
    std::optional<FramePlan> planMove(int width, int height);
    FramePlan planChangedRun() const;
    // Grows each rectangle over the scaled textures it cuts, merges them, and
    // gives up past half the picture.
    std::optional<FramePlan> finish(FramePlan plan, int width, int height);

    std::vector<Quad> m_old;
    std::vector<Quad> m_new;
    struct Cover {
        size_t index;
        ClipRect rect;
    };
    std::vector<Cover> m_covers;
    // Which quads a move keeps.
    std::vector<uint8_t> m_oldKept;
    std::vector<uint8_t> m_newKept;
};
