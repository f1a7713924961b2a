#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The heights of a long column of text rows of which only those near the view
// are laid out: each row laid out keeps its measured height, the others have
// one estimated from the length of their text at the height per character
// measured so far for rows of their kind. Each row but the last is followed
// by a gap; the column starts at `top`.
class RowHeights {
public:
    enum class Kind : uint8_t {
        // No row at all: it takes no room.
        None,
        Text,
        // A short preview with the controls of a locked chapter.
        Preview,
    };

    // `count` rows of kind None. `perCharacter` estimates a row of a kind of
    // which none has been measured yet.
    void reset(size_t count, float top, float gap, float perCharacter);
    size_t size() const { return m_rows.size(); }

    // What the row shows now; it is measured again when it is next laid out.
    void setRow(size_t row, Kind kind, int32_t length);
    // Whether that changed what the row was taken to be.
    bool measured(size_t row, float height);
    // Every measure out of date (a new font size or width): estimates again,
    // from the measures that follow.
    void forgetMeasures(float perCharacter);
    bool isMeasured(size_t row) const { return m_rows[row].measured; }

    float height(size_t row) const;
    // Where the row starts, and where its gap ends.
    float start(size_t row) const;
    float end(size_t row) const { return start(row) + height(row) + gapAfter(row); }
    float gapAfter(size_t row) const;
    // The first and one past the last row whose room (with its gap) meets
    // [from, to]; rows of kind None never do.
    std::pair<size_t, size_t> rowsMeeting(float from, float to) const;
    // The room rows [first, last) take, gaps included.
    float span(size_t first, size_t last) const;

private:
    struct Row {
        Kind kind = Kind::None;
        bool measured = false;
        int32_t length = 0;
        float height = 0;
    };
    struct Measures {
        double heights = 0;
        double lengths = 0;
    };
    float perCharacter(Kind kind) const;
    Measures& measuresOf(Kind kind) { return kind == Kind::Preview ? m_previews : m_texts; }
    const std::vector<float>& starts() const;

    std::vector<Row> m_rows;
    float m_top = 0;
    float m_gap = 0;
    float m_fallback = 0;
    Measures m_texts;
    Measures m_previews;
    // Worked out again after any change: a few additions per row.
    mutable std::vector<float> m_starts;
    mutable bool m_startsValid = false;
};
