#pragma once

#include "core/Book.h"
#include "core/Chapter.h"
#include "engine/core/Args.h"
#include "engine/ui/Hook.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A place in a book's text.
struct ReadingPlace {
    // 0 when there is no place.
    int32_t chapterId = 0;
    // UTF-16 units into the chapter's text: the first character of the line at
    // the top of the visible text (0 also stands for the chapter's heading).
    int32_t character = 0;

    bool operator==(const ReadingPlace&) const = default;
    explicit operator bool() const { return chapterId > 0; }
};

// The part of the content where text shows.
struct VisibleText {
    float top = 0;
    float height = 0;

    float bottom() const { return top + height; }
    bool operator==(const VisibleText&) const = default;
};

// Where a chapter's row sits in the content; never negative.
struct ChapterExtent {
    int32_t start = 0;
    int32_t height = 0;
};

// What a session needs of the screen that lays the book out.
class ReadingView {
public:
    virtual ~ReadingView() = default;
    // The first character of the line of the chapter's row that holds `y`
    // units below the row's top (the next line down when `y` falls between
    // lines, 0 in the heading, the text's length below its last line).
    virtual int32_t characterAt(const Chapter& chapter, float y) const = 0;
    // How far below the row's top the line holding `character` begins: 0 for
    // character 0, the bottom of the last line for the text's length.
    virtual float lineTopOf(const Chapter& chapter, int32_t character) const = 0;
    // Puts content offset `top` at the top of the visible text, ending a glide
    // and carrying a drag on from there; answers the top the view could show.
    virtual float showTop(float top) = 0;
    // The same after the text above the top grew or shrank: a glide or a drag
    // under way goes on from there.
    virtual float shiftTop(float top) = 0;
    // Whether the text is being dragged or still glides.
    virtual bool inMotion() const = 0;
    // Lays out the rows that meet content offsets [from, to] as the extents
    // now stand, so that their extents and lines are measured, not estimated;
    // a view may lay out only the rows near what it shows.
    // Answers how far that moved the text at `from` down.
    virtual float layOut(float from, float to) = 0;
    // Whether the chapter's lines are laid out, so that characterAt and
    // lineTopOf answer for them (otherwise both answer the heading).
    virtual bool isLaidOut(const Chapter& chapter) const = 0;
};

// The state of one open book: its chapters' access, where each chapter sits in
// the reader's content, the visible text, the chapter tracked on screen, the
// read list and the reading place. The reader owns the one session of the book
// it shows and hands it (as a std::weak_ptr) to the chapter list and the unlock
// dialog; nothing else keeps reading state.
//
// How to use it:
//   1. The reader builds the book's chapters, makes the session with itself as
//      the ReadingView, lays its rows out and gives every chapter with a row
//      its extent (setExtent), measured or estimated, then calls restore()
//      once: the book opens at the saved place and the title is right from
//      that first frame.
//   2. Every change of what the reader shows, from a drag, a fling, the wheel
//      or the bar sliding, goes to follow() with the visible text as it now
//      is. A move made by code (keys, a jump from the list, auto-scroll, a
//      voice following the text) goes through moveTo(), never around it. Both
//      apply the auto-unlock rule below; the session asks the view to stop a
//      move short through ReadingView::showTop.
//   3. After a relayout (font size, an unlock, a width change, rows laid out
//      as they come near the view) the reader sets the extents again and
//      calls keepPlace(): the line that was at the top of the visible text is
//      put back there.
//   4. savePosition() every 5 s and on closing: one durable write.
//
// Coordinates are the reader's content units, measured down from the top of
// the book: a chapter starts at its row's top edge, and the visible text's top
// is the scroll offset. The visible text is the scroll view's viewport: below
// the title bar and above the bottom bar while it shows.
//
// Tracking: the tracked chapter is the last chapter with a row whose beginning
// has entered the visible text from below (start <= visible bottom).
//
// Auto-unlock: on every move the one chapter considered is the first locked
// chapter whose beginning has been in the visible text during the move (its
// start between the old top and the new bottom on a move forwards, within the
// new visible text otherwise), even when the move ends beyond it. With the
// book's switch on, every earlier chapter readable and the balance enough, it
// is unlocked (at most one per move), and a move that would carry its
// beginning above the top stops with the beginning at the top; so does the
// rest of a drag or glide in which it was bought. A chapter whose
// beginning was never in the visible text is never charged.
//
// Main thread only.
class ReadingSession {
public:
    enum class UnlockResult {
        Unlocked,
        // Free, or paid for already.
        AlreadyReadable,
        // An earlier chapter of the book is still locked.
        EarlierLocked,
        NotEnoughTickets,
        // The price could not be spent; the chapter stays locked.
        Failed,
    };

    // The book's chapters are those the reader built for this opening.
    ReadingSession(std::shared_ptr<Book> book, ReadingView& view);
    ~ReadingSession();
    ReadingSession(const ReadingSession&) = delete;
    ReadingSession& operator=(const ReadingSession&) = delete;

    const std::shared_ptr<Book>& book() const { return m_book; }
    // The chapter of the book with this id, or null.
    std::shared_ptr<Chapter> chapter(int32_t id) const;

    // Layout ------------------------------------------------------------
    // The chapters that have a row in the reader (those with a text), in order.
    const std::vector<std::shared_ptr<Chapter>>& rowChapters() const { return m_rowChapters; }
    void setExtent(const Chapter& chapter, ChapterExtent extent);
    // Zero for a chapter without a row.
    ChapterExtent extent(const Chapter& chapter) const;
    // The content offset that shows the place's line at the top; none when the
    // place names no chapter with a row.
    std::optional<float> topOf(const ReadingPlace& place) const;
    // The place whose line is at content offset `top`.
    ReadingPlace placeAt(float top) const;

    // What is on screen ------------------------------------------------------
    const VisibleText& visibleText() const { return m_visible; }
    // The chapter on screen; null until the first restore().
    const std::shared_ptr<Chapter>& trackedChapter() const { return m_tracked; }
    const ReadingPlace& place() const { return m_place; }
    // How far the visible text has come through the chapter, 0 to 100: 0 while
    // its beginning is at or below the top of the visible text, 100 once its
    // end has come up to the bottom edge (at once for a chapter that fits).
    int32_t calcReadPercent(const Chapter& chapter) const;
    bool isRead(int32_t chapterId) const;

    // Moves -------------------------------------------------------------
    // Opens the book where it was left: at the saved place, else at the saved
    // offset ("readPos"), else at its top; a move under the auto-unlock rule.
    void restore(float visibleHeight);
    // The view shows `now`: a move from what it showed before.
    void follow(const VisibleText& now);
    // A move made by code: to content offset `top`, or to the top of a place's line.
    void moveTo(float top);
    void moveTo(const ReadingPlace& place);
    // After a relayout: the place's line back at the top, without a move.
    void keepPlace();

    // Access ------------------------------------------------------------
    bool haveLockBefore(const Chapter& chapter) const;
    // What unlock() would answer, without spending.
    UnlockResult canUnlock(const Chapter& chapter) const;
    // Spends the price and unlocks, in one durable write; onUnlocked follows.
    UnlockResult unlock(const std::shared_ptr<Chapter>& chapter);
    bool autoUnlock() const;

    // Saving ------------------------------------------------------------
    // Writes what changed of "readPos", "readChapter", "readPlace" and the read
    // list, in one durable write ("readPos" also whenever it is 0).
    void savePosition();

    // Notifications -------------------------------------------------------
    // The tracked chapter changed (it is never null here).
    Hook<const std::shared_ptr<Chapter>&> onTrackedChange;
    // A chapter was marked read for the first time.
    Hook<const Chapter&> onFirstRead;
    // Auto-unlock is about to spend on a chapter.
    Hook<const Chapter&> onAutoUnlocking;
    // A chapter of the book was unlocked, from anywhere.
    Hook<const std::shared_ptr<Chapter>&> onUnlocked;
    // The reading place moved; visibleText() is already where it moved to.
    Hook<const ReadingPlace&> onPlaceChange;

    // Per-book keys of the save document.
    static constexpr const char* placeKey = "readPlace";

private:
    void onUnlockEvent(int key, const Args& param);
    // Has the view lay the place's chapter out; false when it has no row.
    bool layOutPlace(const ReadingPlace& place);
    void keepTopText();
    void applyMove(VisibleText to, bool fromNothing);
    const Chapter* autoUnlockCandidate(const VisibleText& to, bool forwards) const;
    // The place of the line at `top`, and how far into it the top lies.
    void placeTopAt(float top);
    void setPlace(const ReadingPlace& place);
    void track();
    size_t indexOf(const Chapter& chapter) const;

    std::shared_ptr<Book> m_book;
    ReadingView& m_view;
    std::vector<std::shared_ptr<Chapter>> m_rowChapters;
    // By the chapter's position in the book.
    std::vector<ChapterExtent> m_extents;
    std::vector<bool> m_hasRow;
    VisibleText m_visible;
    bool m_restored = false;
    std::shared_ptr<Chapter> m_tracked;
    ReadingPlace m_place;
    // How far below the top of the place's line the visible text begins, so
    // that a relayout that keeps the line keeps the text exactly where it was.
    float m_placeShift = 0;
    // The place was taken from a chapter not laid out: its heading.
    bool m_placeEstimated = false;
    // A chapter auto-unlocked with its beginning below the top during a
    // gesture that is still under way; 0 when there is none.
    int32_t m_stopChapter = 0;
    // Read marks not yet written; savePosition writes them.
    std::vector<int32_t> m_unsavedRead;

    // The last values written.
    int32_t m_savedPos = 0;
    int32_t m_savedChapter = 0;
    ReadingPlace m_savedPlace;
};
