#include "engine/render/FramePlan.h"

#include "engine/res/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Candidates looked at when lining the kept quads of two frames up, and how
// far into the changed part they are looked for: a scrolled frame finds its
// match among the first few.
constexpr size_t kMostCandidates = 32;
constexpr size_t kStartsTried = 16;
constexpr size_t kSearchDepth = 8192;
// Quads that left or came into view between two kept ones, looked past when
// lining the frames up.
constexpr size_t kLookAhead = 256;
// Rectangles drawn again one by one; more are drawn as one.
constexpr size_t kMostRedrawn = 8;
// Places where quads changed in place that are kept apart before those are
// merged; past this many they are taken as one.
constexpr size_t kMostApart = 64;

struct Box {
    float left, top, right, bottom;
};

Box boxOf(const DrawVertex* v) {
    Box box{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < 4; ++i) {
        box.left = std::min(box.left, v[i].x);
        box.top = std::min(box.top, v[i].y);
        box.right = std::max(box.right, v[i].x);
        box.bottom = std::max(box.bottom, v[i].y);
    }
    return box;
}

bool overlapOrTouch(const ClipRect& a, const ClipRect& b) {
    return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

ClipRect shifted(const ClipRect& rect, int dy) {
    return {rect.x, rect.y + dy, rect.width, rect.height};
}

int64_t area(const ClipRect& rect) {
    return rect.empty() ? 0 : static_cast<int64_t>(rect.width) * rect.height;
}

bool integral(float value) {
    return std::floor(value) == value;
}

bool sameVertexExceptY(const DrawVertex& a, const DrawVertex& b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a &&
           std::memcmp(&a.u, &b.u, sizeof a.u) == 0 && std::memcmp(&a.v, &b.v, sizeof a.v) == 0;
}

bool uniformColour(const DrawVertex* v) {
    for (int i = 1; i < 4; ++i)
        if (v[i].r != v[0].r || v[i].g != v[0].g || v[i].b != v[0].b || v[i].a != v[0].a)
            return false;
    return true;
}

// The pixels a quad can touch, inside its clip: those between its corners
// when they lie on whole pixels, and one more around them otherwise, for the
// rasteriser's rounding and filtering at the edges.
ClipRect pixelsOf(const DrawVertex* vertices, const ClipRect& clip) {
    const Box box = boxOf(vertices);
    const bool whole = integral(box.left) && integral(box.top) && integral(box.right) && integral(box.bottom);
    const int margin = whole ? 0 : 1;
    const int left = static_cast<int>(std::floor(box.left)) - margin;
    const int top = static_cast<int>(std::floor(box.top)) - margin;
    const int right = static_cast<int>(std::ceil(box.right)) + margin;
    const int bottom = static_cast<int>(std::ceil(box.bottom)) + margin;
    return clip.intersection({left, top, right - left, bottom - top});
}

// A texture drawn at a size other than its own is resampled, and a renderer
// may sample it differently when only part of it is drawn: such a quad is
// drawn whole or not at all. Quads that are not upright rectangles are drawn
// pixel by pixel and cut exactly.
bool resampled(const DrawVertex* v, const Texture* texture) {
    if (!texture)
        return false;
    const bool upright = v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y && v[3].x == v[0].x;
    if (!upright)
        return false;
    const float texelsWide = (v[1].u - v[0].u) * static_cast<float>(texture->width());
    const float texelsHigh = (v[3].v - v[0].v) * static_cast<float>(texture->height());
    return std::abs(texelsWide - (v[1].x - v[0].x)) > 1e-3f ||
           std::abs(texelsHigh - (v[3].y - v[0].y)) > 1e-3f;
}

} // namespace

ClipRect opaqueCoverOf(const DrawVertex* v, const Texture* texture, const ClipRect& clip) {
    if (texture || !uniformColour(v) || v[0].a != 255 || v[0].y != v[1].y || v[1].x != v[2].x ||
        v[2].y != v[3].y || v[3].x != v[0].x || !integral(v[0].x) || !integral(v[0].y) || !integral(v[2].x) ||
        !integral(v[2].y))
        return {};
    return pixelsOf(v, clip);
}

void FramePlanner::flatten(const DrawList& list, size_t first, size_t last, std::vector<Quad>& out) {
    out.clear();
    out.reserve(list.quadCount());
    const DrawVertex* vertices = list.vertices().data();
    for (size_t i = first; i < last; ++i) {
        const DrawBatch& batch = list.batches()[i];
        for (uint32_t v = 0; v + 4 <= batch.vertexCount; v += 4)
            out.push_back({vertices + batch.firstVertex + v, batch.texture, batch.clip});
    }
    // Nothing drawn before an opaque plain rectangle over the whole picture
    // shows (a window under the one in front), however it changed.
    const ClipRect picture{0, 0, list.width(), list.height()};
    for (size_t q = out.size(); q-- > 0;)
        if (opaqueCoverOf(out[q].vertices, out[q].texture, out[q].clip).contains(picture)) {
            out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(q));
            break;
        }
}

std::optional<FramePlan> FramePlanner::plan(const DrawList& previous, const DrawList& current,
                                            const TextureCheck& uploaded) {
    if (previous.width() != current.width() || previous.height() != current.height())
        return std::nullopt;
    for (const DrawBatch& batch : current.batches())
        if (batch.texture && !uploaded(*batch.texture))
            return std::nullopt;
    flatten(previous, 0, previous.batches().size(), m_old);
    flatten(current, 0, current.batches().size(), m_new);
    if (std::optional<FramePlan> inPlace =
            planInPlace(previous, 0, previous.batches().size(), current, 0, current.batches().size()))
        if (std::optional<FramePlan> finished =
                finish(std::move(*inPlace), current.width(), current.height()))
            return finished;
    if (std::optional<FramePlan> moved = planMove(current.width(), current.height()))
        if (std::optional<FramePlan> finished = finish(std::move(*moved), current.width(), current.height()))
            return finished;
    return finish(planChangedRun(), current.width(), current.height());
}

// The same batches as the kept picture, where only some quads moved or
// changed colour: a countdown's digits.
std::optional<FramePlan> FramePlanner::planFirstBatches(const DrawList& previous, size_t previousBatches,
                                                        const DrawList& current, size_t currentBatches,
                                                        const TextureCheck& uploaded) {
    if (previous.width() != current.width() || previous.height() != current.height() ||
        previousBatches > previous.batches().size() || currentBatches > current.batches().size())
        return std::nullopt;
    for (size_t i = 0; i < currentBatches; ++i)
        if (const Texture* texture = current.batches()[i].texture; texture && !uploaded(*texture))
            return std::nullopt;
    flatten(previous, 0, previousBatches, m_old);
    flatten(current, 0, currentBatches, m_new);
    std::optional<FramePlan> inPlace = planInPlace(previous, 0, previousBatches, current, 0, currentBatches);
    return inPlace ? finish(std::move(*inPlace), current.width(), current.height()) : std::nullopt;
}

std::optional<FramePlan> FramePlanner::planLastBatches(const DrawList& previous, size_t previousFirst,
                                                       const DrawList& current, size_t currentFirst,
                                                       const std::vector<ClipRect>& alsoRedrawn,
                                                       const TextureCheck& uploaded) {
    const size_t previousEnd = previous.batches().size();
    const size_t currentEnd = current.batches().size();
    if (previous.width() != current.width() || previous.height() != current.height() ||
        previousFirst > previousEnd || currentFirst > currentEnd)
        return std::nullopt;
    for (size_t i = currentFirst; i < currentEnd; ++i)
        if (const Texture* texture = current.batches()[i].texture; texture && !uploaded(*texture))
            return std::nullopt;
    flatten(previous, previousFirst, previousEnd, m_old);
    flatten(current, currentFirst, currentEnd, m_new);
    std::optional<FramePlan> inPlace =
        planInPlace(previous, previousFirst, previousEnd, current, currentFirst, currentEnd);
    if (!inPlace)
        return std::nullopt;
    inPlace->redraw.insert(inPlace->redraw.end(), alsoRedrawn.begin(), alsoRedrawn.end());
    return finish(std::move(*inPlace), current.width(), current.height());
}

std::optional<FramePlan> FramePlanner::planInPlace(const DrawList& previous, size_t previousFirst,
                                                   size_t previousLast, const DrawList& current,
                                                   size_t currentFirst, size_t currentLast) const {
    if (currentLast - currentFirst != previousLast - previousFirst || m_new.size() != m_old.size())
        return std::nullopt;
    for (size_t i = 0; i < currentLast - currentFirst; ++i) {
        const DrawBatch& now = current.batches()[currentFirst + i];
        const DrawBatch& before = previous.batches()[previousFirst + i];
        if (now.texture != before.texture || !(now.clip == before.clip) ||
            now.vertexCount != before.vertexCount || now.firstVertex != before.firstVertex)
            return std::nullopt;
    }
    // Changes in separate places (a countdown and a corner) stay apart; the
    // quads of one (a text's glyphs) come in a row and join up as they come.
    FramePlan plan;
    std::vector<ClipRect>& rects = plan.redraw;
    for (size_t q = 0; q < m_new.size(); ++q) {
        if (std::memcmp(m_new[q].vertices, m_old[q].vertices, 4 * sizeof(DrawVertex)) == 0)
            continue;
        const ClipRect changed =
            pixelsOf(m_old[q].vertices, m_old[q].clip).bounding(pixelsOf(m_new[q].vertices, m_new[q].clip));
        if (changed.empty())
            continue;
        if (!rects.empty() && overlapOrTouch(rects.back(), changed))
            rects.back() = rects.back().bounding(changed);
        else
            rects.push_back(changed);
    }
    if (rects.size() > kMostApart) {
        ClipRect all;
        for (const ClipRect& rect : rects)
            all = all.bounding(rect);
        rects.assign(1, all);
    }
    return plan;
}

bool FramePlanner::same(const Quad& a, const Quad& b) {
    return a.texture == b.texture && a.clip == b.clip &&
           std::memcmp(a.vertices, b.vertices, 4 * sizeof(DrawVertex)) == 0;
}

FramePlanner::SharedEnds FramePlanner::sharedEnds() const {
    const size_t oldCount = m_old.size();
    const size_t newCount = m_new.size();
    SharedEnds ends;
    while (ends.prefix < oldCount && ends.prefix < newCount && same(m_old[ends.prefix], m_new[ends.prefix]))
        ++ends.prefix;
    while (ends.suffix < oldCount - ends.prefix && ends.suffix < newCount - ends.prefix &&
           same(m_old[oldCount - 1 - ends.suffix], m_new[newCount - 1 - ends.suffix]))
        ++ends.suffix;
    return ends;
}

// Quads shown, hidden or changed between ones that both frames draw the same:
// the pixels of the run that differs, in either frame, are drawn again.
FramePlan FramePlanner::planChangedRun() const {
    const auto [prefix, suffix] = sharedEnds();
    ClipRect changed;
    for (size_t q = prefix; q < m_old.size() - suffix; ++q)
        changed = changed.bounding(pixelsOf(m_old[q].vertices, m_old[q].clip));
    for (size_t q = prefix; q < m_new.size() - suffix; ++q)
        changed = changed.bounding(pixelsOf(m_new[q].vertices, m_new[q].clip));
    FramePlan plan;
    if (!changed.empty())
        plan.redraw.push_back(changed);
    return plan;
}

// The usual reading frame: the quads of one clip (a scroll view) moved by the
// same whole number of pixels, some came into view and some left it. The
// kept quads are one run, in the same order in both frames; everything else
// that differs, and whatever lies over or under the moved pixels without
// moving with them, is drawn again.
std::optional<FramePlan> FramePlanner::planMove(int width, int height) {
    const size_t oldCount = m_old.size();
    const size_t newCount = m_new.size();
    // Plain names, not a structured binding: lambdas below capture them, which the web build's
    // compiler does not allow for a binding.
    const SharedEnds ends = sharedEnds();
    const size_t prefix = ends.prefix;
    const size_t suffix = ends.suffix;
    const size_t oldEnd = oldCount - suffix;
    const size_t newEnd = newCount - suffix;

    // Whether `after` is `before` moved down by dy whole pixels, with the same
    // texture, clip, colours and texture coordinates.
    const auto movedBy = [](const Quad& before, const Quad& after, float dy, const ClipRect& clip) {
        if (before.texture != after.texture || !(before.clip == clip) || !(after.clip == clip))
            return false;
        for (int i = 0; i < 4; ++i) {
            const DrawVertex& a = before.vertices[i];
            const DrawVertex& b = after.vertices[i];
            if (!sameVertexExceptY(a, b) || !integral(a.x) || !integral(a.y) || b.y != a.y + dy)
                return false;
        }
        if (resampled(before.vertices, before.texture)) {
            const ClipRect drawn = pixelsOf(before.vertices, {-(1 << 28), -(1 << 28), 1 << 29, 1 << 29});
            if (!clip.contains(drawn) || !clip.contains(shifted(drawn, static_cast<int>(dy))))
                return false;
        }
        return true;
    };
    // The moved quads all lie in one clip: the pixels moved are the clip's.
    const auto runLength = [&](size_t oldAt, size_t newAt, float dy) {
        const ClipRect& clip = m_new[newAt].clip;
        size_t length = 0;
        while (oldAt + length < oldEnd && newAt + length < newEnd &&
               movedBy(m_old[oldAt + length], m_new[newAt + length], dy, clip))
            ++length;
        return length;
    };
    size_t bestOld = 0, bestNew = 0, bestLength = 0;
    float bestDy = 0;
    // The first quad of one frame's changed part, looked for in the other's.
    const auto search = [&](const std::vector<Quad>& fixedList, size_t fixedAt,
                            const std::vector<Quad>& scanned, size_t scanEnd, bool fixedIsNew) {
        if (fixedAt >= (fixedIsNew ? newEnd : oldEnd))
            return;
        const Quad& fixed = fixedList[fixedAt];
        size_t candidates = 0;
        for (size_t at = prefix; at < scanEnd && at < prefix + kSearchDepth && candidates < kMostCandidates;
             ++at) {
            const Quad& other = scanned[at];
            if (other.texture != fixed.texture || !(other.clip == fixed.clip) ||
                !sameVertexExceptY(other.vertices[0], fixed.vertices[0]))
                continue;
            const float dy = fixedIsNew ? fixed.vertices[0].y - other.vertices[0].y
                                        : other.vertices[0].y - fixed.vertices[0].y;
            if (dy == 0 || !integral(dy))
                continue;
            ++candidates;
            const size_t oldAt = fixedIsNew ? at : fixedAt;
            const size_t newAt = fixedIsNew ? fixedAt : at;
            if (const size_t length = runLength(oldAt, newAt, dy); length > bestLength) {
                bestOld = oldAt;
                bestNew = newAt;
                bestLength = length;
                bestDy = dy;
            }
        }
    };
    // The first quads may be ones that cannot be kept (a picture cut by the
    // view's edge), so a few are tried, until no run from a later start
    // could be longer than the best.
    for (size_t start = prefix;
         start < prefix + kStartsTried && start + bestLength < std::max(oldEnd, newEnd); ++start) {
        search(m_new, start, m_old, oldEnd, true);
        search(m_old, start, m_new, newEnd, false);
    }
    if (bestLength == 0)
        return std::nullopt;

    const ClipRect region = m_new[bestNew].clip.intersection({0, 0, width, height});
    const int dy = static_cast<int>(bestDy);
    if (std::abs(dy) >= region.height)
        return std::nullopt;
    // The rows the moved pixels come from, and where they land.
    const ClipRect source = dy > 0 ? ClipRect{region.x, region.y, region.width, region.height - dy}
                                   : ClipRect{region.x, region.y - dy, region.width, region.height + dy};
    FramePlan plan;
    plan.moved = shifted(source, dy);
    plan.dy = dy;
    plan.redraw.push_back(dy > 0 ? ClipRect{region.x, region.y, region.width, dy}
                                 : ClipRect{region.x, region.bottom() + dy, region.width, -dy});
    // Pixels an old quad left: where the move carried them, and where it was
    // unless moved pixels cover that.
    const auto left = [&](const Quad& quad) {
        const ClipRect drawn = pixelsOf(quad.vertices, quad.clip);
        if (!plan.moved.contains(drawn))
            plan.redraw.push_back(drawn);
        plan.redraw.push_back(shifted(drawn.intersection(source), dy));
    };
    // From the best run on, the quads of both frames are lined up with the
    // same move: a quad that left or came into view is passed over, and one
    // that moved but cannot be kept (a resampled picture cut by the view's
    // edge) is drawn again.
    const ClipRect& clip = m_new[bestNew].clip;
    m_oldKept.assign(oldCount, 0);
    m_newKept.assign(newCount, 0);
    // Before the view's quads, those that both frames draw the same, in the
    // same place in the order, stay where they are (a bar over the view, the
    // window under it), though others among them changed (an icon's frame).
    size_t head = prefix;
    while (head < bestOld && head < bestNew && !(m_old[head].clip == clip) && !(m_new[head].clip == clip))
        ++head;
    const auto stayed = [&](size_t q) { return q < prefix || (q < head && same(m_old[q], m_new[q])); };
    for (size_t q = prefix; q < head; ++q)
        if (stayed(q))
            m_oldKept[q] = m_newKept[q] = 1;
    const auto sameShape = [&](const Quad& before, const Quad& after) {
        if (before.texture != after.texture || !(before.clip == after.clip))
            return false;
        for (int i = 0; i < 4; ++i)
            if (!sameVertexExceptY(before.vertices[i], after.vertices[i]) ||
                after.vertices[i].y != before.vertices[i].y + bestDy)
                return false;
        return true;
    };
    for (size_t o = bestOld, n = bestNew; o < oldEnd && n < newEnd;) {
        if (movedBy(m_old[o], m_new[n], bestDy, clip)) {
            m_oldKept[o++] = 1;
            m_newKept[n++] = 1;
            continue;
        }
        size_t ahead = 0, behind = 0;
        if (!sameShape(m_old[o], m_new[n]))
            for (size_t k = 1; k <= kLookAhead && !ahead && !behind; ++k) {
                if (o + k < oldEnd && sameShape(m_old[o + k], m_new[n]))
                    ahead = k;
                else if (n + k < newEnd && sameShape(m_old[o], m_new[n + k]))
                    behind = k;
            }
        if (ahead) {
            o += ahead;
        } else if (behind) {
            n += behind;
        } else {
            ++o;
            ++n;
        }
    }
    for (size_t q = prefix; q < oldEnd; ++q)
        if (!m_oldKept[q])
            left(m_old[q]);
    for (size_t q = prefix; q < newEnd; ++q)
        if (!m_newKept[q])
            plan.redraw.push_back(pixelsOf(m_new[q].vertices, m_new[q].clip));
    // Quads that stay where they are over or under the moved pixels, except
    // a plain colour under all of them, which looks the same moved, and what
    // lies under an opaque one (a window's background hides the one below).
    const auto plainOverAll = [&](const Quad& quad) {
        if (quad.texture || !uniformColour(quad.vertices) || !quad.clip.contains(region))
            return false;
        const Box box = boxOf(quad.vertices);
        return box.left <= static_cast<float>(region.x) && box.top <= static_cast<float>(region.y) &&
               box.right >= static_cast<float>(region.right()) &&
               box.bottom >= static_cast<float>(region.bottom());
    };
    size_t hiddenUnder = 0;
    for (size_t q = head; q-- > 0;)
        if (stayed(q) && plainOverAll(m_new[q]) && m_new[q].vertices[0].a == 255) {
            hiddenUnder = q;
            break;
        }
    const auto stays = [&](const Quad& quad, bool under) {
        const ClipRect drawn = pixelsOf(quad.vertices, quad.clip).intersection(region);
        if (drawn.empty() || (under && plainOverAll(quad)))
            return;
        plan.redraw.push_back(drawn);
        plan.redraw.push_back(shifted(drawn.intersection(source), dy));
    };
    for (size_t q = hiddenUnder; q < head; ++q)
        if (stayed(q))
            stays(m_new[q], true);
    for (size_t q = newEnd; q < newCount; ++q)
        stays(m_new[q], false);
    return plan;
}

std::optional<FramePlan> FramePlanner::finish(FramePlan plan, int width, int height) {
    const ClipRect picture{0, 0, width, height};
    std::vector<ClipRect>& rects = plan.redraw;
    for (ClipRect& rect : rects)
        rect = rect.intersection(picture);
    std::erase_if(rects, [](const ClipRect& rect) { return rect.empty(); });
    // Merging first keeps the growth below to a few rectangles.
    const auto merge = [&] {
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t a = 0; a < rects.size() && !merged; ++a)
                for (size_t b = a + 1; b < rects.size() && !merged; ++b)
                    if (overlapOrTouch(rects[a], rects[b])) {
                        rects[a] = rects[a].bounding(rects[b]);
                        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
                        merged = true;
                    }
        }
        // Then the two that waste the least when drawn as one, until few are left.
        while (rects.size() > kMostRedrawn) {
            size_t bestA = 0, bestB = 1;
            int64_t leastWaste = INT64_MAX;
            for (size_t a = 0; a < rects.size(); ++a)
                for (size_t b = a + 1; b < rects.size(); ++b)
                    if (const int64_t waste =
                            area(rects[a].bounding(rects[b])) - area(rects[a]) - area(rects[b]);
                        waste < leastWaste) {
                        leastWaste = waste;
                        bestA = a;
                        bestB = b;
                    }
            rects[bestA] = rects[bestA].bounding(rects[bestB]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestB));
        }
    };
    merge();
    // Opaque plain rectangles (a window's background) hide what was drawn
    // before them, however it was sampled.
    m_covers.clear();
    for (size_t q = 0; q < m_new.size(); ++q)
        if (const ClipRect cover = opaqueCoverOf(m_new[q].vertices, m_new[q].texture, m_new[q].clip);
            !cover.empty())
            m_covers.push_back({q, cover});
    const auto hidden = [&](size_t q, const ClipRect& part) {
        for (const Cover& cover : m_covers)
            if (cover.index > q && cover.rect.contains(part))
                return true;
        return false;
    };
    for (bool grown = true; grown;) {
        grown = false;
        for (ClipRect& rect : rects)
            for (size_t q = 0; q < m_new.size(); ++q) {
                const Quad& quad = m_new[q];
                if (!resampled(quad.vertices, quad.texture))
                    continue;
                const ClipRect drawn = pixelsOf(quad.vertices, quad.clip).intersection(picture);
                const ClipRect part = drawn.intersection(rect);
                if (!part.empty() && !rect.contains(drawn) && !hidden(q, part)) {
                    rect = rect.bounding(drawn);
                    grown = true;
                }
            }
        if (grown)
            merge();
    }
    int64_t redrawn = 0;
    for (const ClipRect& rect : rects)
        redrawn += area(rect);
    if (redrawn * 2 > area(picture))
        return std::nullopt;
    return plan;
}
