/*
 * Places a long column of rows from a mix of measured and estimated heights. setRow() gives a row
 * its kind and length, measured() replaces its estimate with a real height, and both keep the
 * per-kind sums from which perCharacter() derives estimates. One new measure can move many rows,
 * so changes only mark the starts stale, and starts() rebuilds them when a position is next asked
 * for. Row indexes are not checked.
 */
#include "screens/RowHeights.h"

#include <algorithm>

void RowHeights::reset(size_t count, float top, float gap, float perCharacter) {
    m_rows.assign(count, {});
    m_top = top;
    m_gap = gap;
    forgetMeasures(perCharacter);
}

void RowHeights::setRow(size_t row, Kind kind, int32_t length) {
    Row& at = m_rows[row];
    // The old measure leaves the sums before the row is overwritten, or the average would go on
    // counting text no longer shown.
    if (at.measured) {
        Measures& was = measuresOf(at.kind);
        was.heights -= at.height;
        was.lengths -= at.length;
    }
    at = {kind, false, length, 0};
    m_startsValid = false;
}

bool RowHeights::measured(size_t row, float height) {
    Row& at = m_rows[row];
    // The same height again changes nothing, so the starts stay valid; a first measure returns
    // true even when it equals the estimate.
    if (at.kind == Kind::None || (at.measured && at.height == height))
        return false;
    Measures& measures = measuresOf(at.kind);
    if (at.measured) {
        measures.heights -= at.height;
        measures.lengths -= at.length;
    }
    measures.heights += height;
    measures.lengths += at.length;
    at.measured = true;
    at.height = height;
    m_startsValid = false;
    return true;
}

void RowHeights::forgetMeasures(float perCharacter) {
    for (Row& row : m_rows)
        row.measured = false;
    m_texts = {};
    m_previews = {};
    m_fallback = perCharacter;
    m_startsValid = false;
}

float RowHeights::perCharacter(Kind kind) const {
    const Measures& own = kind == Kind::Preview ? m_previews : m_texts;
    const Measures& other = kind == Kind::Preview ? m_texts : m_previews;
    // Testing the length also guards the division, as rows of length 0 may have been measured.
    if (own.lengths > 0)
        return float(own.heights / own.lengths);
    return other.lengths > 0 ? float(other.heights / other.lengths) : m_fallback;
}

float RowHeights::height(size_t row) const {
    const Row& at = m_rows[row];
    if (at.kind == Kind::None)
        return 0;
    return at.measured ? at.height : float(at.length) * perCharacter(at.kind);
}

float RowHeights::gapAfter(size_t row) const {
    return m_rows[row].kind == Kind::None || row + 1 == m_rows.size() ? 0 : m_gap;
}

const std::vector<float>& RowHeights::starts() const {
    if (m_startsValid)
        return m_starts;
    // One entry more than there are rows: the last is the column's end. Top 10, gap 5 and heights
    // 100, none, 50 give 10, 115, 115, 165.
    m_starts.resize(m_rows.size() + 1);
    // Estimates are worked out once per kind, not once per row.
    const float perText = perCharacter(Kind::Text);
    const float perPreview = perCharacter(Kind::Preview);
    float y = m_top;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_starts[i] = y;
        const Row& row = m_rows[i];
        if (row.kind == Kind::None)
            continue;
        y += row.measured ? row.height
                          : float(row.length) * (row.kind == Kind::Preview ? perPreview : perText);
        y += gapAfter(i);
    }
    m_starts.back() = y;
    m_startsValid = true;
    return m_starts;
}

float RowHeights::start(size_t row) const {
    return starts()[row];
}

float RowHeights::span(size_t first, size_t last) const {
    const std::vector<float>& at = starts();
    return at[last] - at[first];
}

// Two binary searches, then None rows are trimmed from both ends. With starts 10, 115, 115, 165,
// the range 120 to 200 gives {2, 3}; a range past the end gives the empty {3, 3}.
std::pair<size_t, size_t> RowHeights::rowsMeeting(float from, float to) const {
    const std::vector<float>& at = starts();
    const size_t count = m_rows.size();
    // The first row that ends below `from`: starts only grow.
    size_t first = size_t(std::upper_bound(at.begin() + 1, at.end(), from) - at.begin()) - 1;
    size_t last = size_t(std::upper_bound(at.begin(), at.begin() + count, to) - at.begin());
    while (first < last && m_rows[first].kind == Kind::None)
        ++first;
    while (last > first && m_rows[last - 1].kind == Kind::None)
        --last;
    return {first, std::max(first, last)};
}
