#include "effects/SmoothScale.h"

#include "engine/render/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {
struct Tap {
    int first;
    int second;
    // Weight of the second sample, 0 to 256.
    uint32_t weight;
};

// The tap of destination pixel i along one direction.
Tap tapAt(int i, int destinationSize, int sourceSize) {
    const float ratio = static_cast<float>(sourceSize) / static_cast<float>(destinationSize);
    const float position = std::max((static_cast<float>(i) + 0.5f) * ratio - 0.5f, 0.0f);
    const int first = std::min(static_cast<int>(position), sourceSize - 1);
    return {first, std::min(first + 1, sourceSize - 1),
            static_cast<uint32_t>(std::lround((position - static_cast<float>(first)) * 256))};
}

// The destination pixels in [from, to) of one direction whose taps reach
// source pixels in [from, to): the taps grow with i, so they are a run.
std::pair<int, int> reachedRange(int from, int to, int destinationSize, int sourceSize) {
    const auto firstAt = [&](auto reached) {
        int low = 0, high = destinationSize;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (reached(tapAt(middle, destinationSize, sourceSize)))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    return {firstAt([&](const Tap& tap) { return tap.second >= from; }),
            firstAt([&](const Tap& tap) { return tap.first >= to; })};
}

// The taps of one direction, kept while the sizes stay the same.
class TapTable {
public:
    const std::vector<Tap>& taps(int destinationSize, int sourceSize) {
        if (destinationSize == m_destinationSize && sourceSize == m_sourceSize)
            return m_taps;
        m_destinationSize = destinationSize;
        m_sourceSize = sourceSize;
        m_taps.resize(static_cast<size_t>(destinationSize));
        for (int i = 0; i < destinationSize; ++i)
            m_taps[static_cast<size_t>(i)] = tapAt(i, destinationSize, sourceSize);
        return m_taps;
    }

private:
    int m_destinationSize = -1;
    int m_sourceSize = -1;
    std::vector<Tap> m_taps;
};

// The four channels of a pixel in 16-bit lanes, so that one 64-bit multiply
// weighs them all: a weighted sum of two pixels with weights adding up to 256
// stays below 65536 in every lane.
constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;

uint64_t spread(uint32_t pixel) {
    uint64_t lanes = pixel;
    lanes = (lanes | (lanes << 16)) & 0x0000FFFF0000FFFFull;
    return (lanes | (lanes << 8)) & kLowBytes;
}

uint32_t pack(uint64_t lanes) {
    lanes = (lanes | (lanes >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(lanes | (lanes >> 16));
}

// The pixels of a source row that `columns` read, spread into lanes, then
// blended in pairs: one widened pixel per column.
void widenRow(const uint8_t* in, const Tap* columns, size_t count, std::vector<uint64_t>& lanes,
              uint8_t* out) {
    const int first = columns[0].first;
    const int last = columns[count - 1].second;
    lanes.resize(static_cast<size_t>(last - first + 1));
    for (int x = first; x <= last; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, in + static_cast<size_t>(x) * 4, 4);
        lanes[static_cast<size_t>(x - first)] = spread(pixel);
    }
    constexpr uint64_t half = 0x0080008000800080ull;
    for (size_t x = 0; x < count; ++x) {
        const Tap& column = columns[x];
        const uint64_t sum = lanes[static_cast<size_t>(column.first - first)] * (256 - column.weight) +
                             lanes[static_cast<size_t>(column.second - first)] * column.weight + half;
        const uint32_t pixel = pack((sum >> 8) & kLowBytes);
        std::memcpy(out + x * 4, &pixel, 4);
    }
}

// Two widened source rows as upper * 256 + 128 and lower - upper, in 16-bit
// lanes that may wrap: upper * (256 - w) + lower * w + 128 is below 65536,
// so base + difference * w taken modulo 65536 is that sum exactly.
struct RowPair {
    int upper = -1;
    int lower = -1;
    std::vector<uint16_t> base;
    std::vector<uint16_t> difference;

    void set(const uint8_t* __restrict upperRow, const uint8_t* __restrict lowerRow, size_t bytes) {
        base.resize(bytes);
        difference.resize(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            base[i] = static_cast<uint16_t>((upperRow[i] << 8) + 128);
            difference[i] = static_cast<uint16_t>(lowerRow[i] - upperRow[i]);
        }
    }

    void blend(uint16_t weight, uint8_t* __restrict out) const {
        const uint16_t* __restrict b = base.data();
        const uint16_t* __restrict d = difference.data();
        for (size_t i = 0; i < base.size(); ++i)
            out[i] = static_cast<uint8_t>(static_cast<uint16_t>(b[i] + d[i] * weight) >> 8);
    }
};
} // namespace

ClipRect smoothScaleReach(const ClipRect& changed, const Picture& source, const Picture& destination) {
    const ClipRect inside = changed.intersection({0, 0, source.width(), source.height()});
    if (inside.empty() || destination.empty())
        return {};
    const auto [left, right] = reachedRange(inside.x, inside.right(), destination.width(), source.width());
    const auto [top, bottom] = reachedRange(inside.y, inside.bottom(), destination.height(), source.height());
    if (right <= left || bottom <= top)
        return {};
    return ClipRect{left, top, right - left, bottom - top};
}

ClipRect smoothScaleSource(const ClipRect& area, const Picture& source, const Picture& destination) {
    const ClipRect inside = area.intersection({0, 0, destination.width(), destination.height()});
    if (inside.empty() || source.empty())
        return {};
    const Tap left = tapAt(inside.x, destination.width(), source.width());
    const Tap right = tapAt(inside.right() - 1, destination.width(), source.width());
    const Tap top = tapAt(inside.y, destination.height(), source.height());
    const Tap bottom = tapAt(inside.bottom() - 1, destination.height(), source.height());
    return ClipRect{left.first, top.first, right.second + 1 - left.first, bottom.second + 1 - top.first};
}

// Source rows are widened once each; a pair of widened rows then gives all
// the destination rows between them, each a single multiply and add per byte.
// The work buffers are kept between calls, so a steady frame allocates nothing.
void smoothScale(const Picture& source, Picture& destination, const ClipRect& area) {
    const ClipRect target = area.intersection({0, 0, destination.width(), destination.height()});
    if (source.empty() || target.empty())
        return;
    static TapTable columnTable, rowTable;
    static std::vector<uint64_t> lanes;
    static std::vector<uint8_t> widened[2];
    static RowPair pair;
    const Tap* columns = columnTable.taps(destination.width(), source.width()).data() + target.x;
    const auto count = static_cast<size_t>(target.width);
    const std::vector<Tap>& rows = rowTable.taps(destination.height(), source.height());
    const size_t wideRow = count * 4;
    const size_t destinationRow = static_cast<size_t>(destination.width()) * 4;
    uint8_t* out = destination.data() + static_cast<size_t>(target.x) * 4;
    int widenedRow[2] = {-1, -1};
    // The widened row of source row y, in one of two buffers: rows come in order,
    // so the lower row of one pair is the upper row of the next.
    auto widen = [&](int y, int slot) -> const uint8_t* {
        if (widenedRow[slot] != y) {
            widened[slot].resize(wideRow);
            widenRow(source.data() + static_cast<size_t>(y) * source.width() * 4, columns, count, lanes,
                     widened[slot].data());
            widenedRow[slot] = y;
        }
        return widened[slot].data();
    };
    pair.upper = pair.lower = -1;
    for (int y = target.y; y < target.bottom(); ++y) {
        const Tap& row = rows[static_cast<size_t>(y)];
        if (row.first != pair.upper || row.second != pair.lower) {
            const int upperSlot = widenedRow[1] == row.first ? 1 : 0;
            const uint8_t* upper = widen(row.first, upperSlot);
            const uint8_t* lower = widen(row.second, 1 - upperSlot);
            pair.set(upper, lower, wideRow);
            pair.upper = row.first;
            pair.lower = row.second;
        }
        pair.blend(static_cast<uint16_t>(row.weight), out + static_cast<size_t>(y) * destinationRow);
    }
}
