#include "economy/ReadingSession.h"

#include "core/MyEvent.h"
#include "economy/ChapterAccess.h"
#include "economy/LocalSaveManager.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

constexpr size_t kNoChapter = std::numeric_limits<size_t>::max();

bool isLocked(const Chapter& chapter) {
    return chapter.needPay && !chapter.havePay;
}

} // namespace

ReadingSession::ReadingSession(std::shared_ptr<Book> book, ReadingView& view)
    : m_book(std::move(book))
    , m_view(view) {
    const size_t count = m_book->chapters.size();
    m_extents.assign(count, {});
    m_hasRow.assign(count, false);
    for (size_t i = 0; i < count; ++i)
        if (m_book->chapters[i]->hasText()) {
            m_rowChapters.push_back(m_book->chapters[i]);
            m_hasRow[i] = true;
        }
    EventBus::instance().add(MyEvent::UNLOCK_CHAPTER, this, &ReadingSession::onUnlockEvent);
}

ReadingSession::~ReadingSession() {
    EventBus::instance().remove(MyEvent::UNLOCK_CHAPTER, this, &ReadingSession::onUnlockEvent);
}

// Chapter ids are their places in the book counted from 1.
size_t ReadingSession::indexOf(const Chapter& chapter) const {
    const size_t index = static_cast<size_t>(chapter.id) - 1;
    return chapter.id > 0 && index < m_book->chapters.size() && m_book->chapters[index].get() == &chapter
               ? index
               : kNoChapter;
}

std::shared_ptr<Chapter> ReadingSession::chapter(int32_t id) const {
    const size_t index = static_cast<size_t>(id) - 1;
    return id > 0 && index < m_book->chapters.size() ? m_book->chapters[index] : nullptr;
}

void ReadingSession::setExtent(const Chapter& chapter, ChapterExtent extent) {
    if (const size_t index = indexOf(chapter); index != kNoChapter)
        m_extents[index] = extent;
}

ChapterExtent ReadingSession::extent(const Chapter& chapter) const {
    const size_t index = indexOf(chapter);
    return index == kNoChapter ? ChapterExtent{} : m_extents[index];
}

std::optional<float> ReadingSession::topOf(const ReadingPlace& place) const {
    const std::shared_ptr<Chapter> target = chapter(place.chapterId);
    if (!target || !m_hasRow[indexOf(*target)])
        return std::nullopt;
    return static_cast<float>(extent(*target).start) + m_view.lineTopOf(*target, place.character);
}

ReadingPlace ReadingSession::placeAt(float top) const {
    if (m_rowChapters.empty())
        return {};
    // Rows stack downwards, so their starts only grow.
    const auto after = std::upper_bound(m_rowChapters.begin(), m_rowChapters.end(), top,
                                        [this](float y, const std::shared_ptr<Chapter>& chapter) {
                                            return y < static_cast<float>(extent(*chapter).start);
                                        });
    if (after == m_rowChapters.begin())
        return {m_rowChapters.front()->id, 0};
    const Chapter& at = **std::prev(after);
    return {at.id, m_view.characterAt(at, top - static_cast<float>(extent(at).start))};
}

int32_t ReadingSession::calcReadPercent(const Chapter& chapter) const {
    const int32_t top = static_cast<int32_t>(m_visible.top);
    const int32_t bottom = top + static_cast<int32_t>(m_visible.height);
    const ChapterExtent at = extent(chapter);
    if (bottom >= at.start + at.height)
        return 100;
    if (top <= at.start)
        return 0;
    // Here the chapter is taller than the visible text, and its top has passed
    // the top edge while its end is still below the bottom edge.
    const int32_t travel = at.height - static_cast<int32_t>(m_visible.height);
    return static_cast<int32_t>(static_cast<float>(top - at.start) / static_cast<float>(travel) * 100.0f);
}

bool ReadingSession::isRead(int32_t chapterId) const {
    return std::find(m_unsavedRead.begin(), m_unsavedRead.end(), chapterId) != m_unsavedRead.end() ||
           LocalSaveManager::checkBookIntArrContainValue(m_book->id, "read", chapterId);
}

void ReadingSession::restore(float visibleHeight) {
    const int32_t pos = LocalSaveManager::getBookIntValue(m_book->id, "readPos", 0);
    Debug::Log("恢复到上次的位置" + std::to_string(pos));
    const ReadingPlace saved{
        LocalSaveManager::getBookObjectInt(m_book->id, placeKey, "chapter").value_or(0),
        LocalSaveManager::getBookObjectInt(m_book->id, placeKey, "character").value_or(0)};
    // An offset counts every row above it: they are all measured first.
    if (!layOutPlace(saved))
        m_view.layOut(0, static_cast<float>(pos) + visibleHeight);
    const std::optional<float> placeTop = saved ? topOf(saved) : std::nullopt;
    m_restored = true;
    applyMove({placeTop.value_or(static_cast<float>(pos)), visibleHeight}, true);
    m_visible.top = m_view.showTop(m_visible.top);
    // The saved character, not the start of the line that now holds it, so
    // that reopening at other sizes does not creep back a line at a time.
    if (placeTop && m_visible.top == *placeTop) {
        setPlace(saved);
        m_placeShift = 0;
        m_placeEstimated = false;
    } else {
        placeTopAt(m_visible.top);
    }
    track();
}

void ReadingSession::follow(const VisibleText& now) {
    if (!m_restored || now == m_visible)
        return;
    applyMove(now, false);
    if (m_visible.top != now.top)
        m_visible.top = m_view.showTop(m_visible.top);
    if (!m_view.inMotion())
        m_stopChapter = 0;
}

void ReadingSession::moveTo(float top) {
    if (!m_restored)
        return;
    // Where it goes is measured before the move is judged.
    top += m_view.layOut(top, top + m_visible.height);
    keepTopText();
    applyMove({top, m_visible.height}, false);
    m_stopChapter = 0;
    const float shown = m_view.showTop(m_visible.top);
    if (shown != m_visible.top) {
        m_visible.top = shown;
        placeTopAt(shown);
        track();
    }
}

void ReadingSession::moveTo(const ReadingPlace& place) {
    if (!layOutPlace(place))
        return;
    if (const std::optional<float> top = topOf(place))
        moveTo(*top);
}

bool ReadingSession::layOutPlace(const ReadingPlace& place) {
    const std::shared_ptr<Chapter> target = chapter(place.chapterId);
    if (!target || !m_hasRow[indexOf(*target)])
        return false;
    const ChapterExtent at = extent(*target);
    m_view.layOut(static_cast<float>(at.start), static_cast<float>(at.start + at.height));
    keepTopText();
    return true;
}

// After a layout, where the text at the top of the visible text now is.
void ReadingSession::keepTopText() {
    if (const std::optional<float> top = m_restored ? topOf(m_place) : std::nullopt)
        m_visible.top = *top + m_placeShift;
}

void ReadingSession::keepPlace() {
    if (!m_restored)
        return;
    if (const std::optional<float> top = topOf(m_place))
        m_visible.top = m_view.shiftTop(*top + m_placeShift);
    // A place taken from a row whose lines were not laid out is the line at
    // the top once they are.
    if (const std::shared_ptr<Chapter> at = chapter(m_place.chapterId);
        m_placeEstimated && at && m_view.isLaidOut(*at))
        placeTopAt(m_visible.top);
    track();
}

void ReadingSession::applyMove(VisibleText to, bool fromNothing) {
    const bool forwards = !fromNothing && to.top > m_visible.top;
    // A chapter bought earlier in this gesture: the glide that carries on
    // after the drag stops at its beginning as the drag would have.
    if (const std::shared_ptr<Chapter> bought = chapter(m_stopChapter); bought && forwards) {
        const float start = static_cast<float>(extent(*bought).start);
        if (to.top > start) {
            to.top = start;
            m_stopChapter = 0;
        }
    } else if (!forwards) {
        m_stopChapter = 0;
    }
    const Chapter* candidate = autoUnlockCandidate(to, forwards);
    if (!candidate || canUnlock(*candidate) != UnlockResult::Unlocked) {
        // A bar sliding changes only the height: the line at the top stays the
        // place, however far into it the top lies after a relayout.
        const bool topMoved = fromNothing || to.top != m_visible.top;
        m_visible = to;
        if (topMoved)
            placeTopAt(to.top);
        track();
        return;
    }
    // The reader sees what is bought: its beginning stays in view.
    const float start = static_cast<float>(extent(*candidate).start);
    m_stopChapter = to.top < start ? candidate->id : 0;
    to.top = std::min(to.top, start);
    m_visible = to;
    placeTopAt(to.top);
    Debug::Log("自动解锁了章节" + std::to_string(candidate->id));
    onAutoUnlocking(*candidate);
    // The unlock lays the rows out again; the reader keeps the place (keepPlace).
    unlock(m_book->chapters[indexOf(*candidate)]);
    track();
}

const Chapter* ReadingSession::autoUnlockCandidate(const VisibleText& to, bool forwards) const {
    // A store that refuses writes would take every unlock back, move after
    // move; auto-unlock waits until a write reaches the disk again.
    if (!autoUnlock() || LocalSaveManager::storeRefusing())
        return nullptr;
    const float from = forwards ? m_visible.top : to.top;
    const auto first = std::lower_bound(m_rowChapters.begin(), m_rowChapters.end(), from,
                                        [this](const std::shared_ptr<Chapter>& chapter, float y) {
                                            return static_cast<float>(extent(*chapter).start) < y;
                                        });
    for (auto it = first; it != m_rowChapters.end() && static_cast<float>(extent(**it).start) <= to.bottom();
         ++it)
        if (isLocked(**it))
            return it->get();
    return nullptr;
}

void ReadingSession::placeTopAt(float top) {
    setPlace(placeAt(top));
    const std::shared_ptr<Chapter> at = chapter(m_place.chapterId);
    m_placeEstimated = at && !m_view.isLaidOut(*at);
    m_placeShift = top - topOf(m_place).value_or(top);
}

void ReadingSession::setPlace(const ReadingPlace& place) {
    if (place == m_place)
        return;
    m_place = place;
    onPlaceChange(m_place);
}

void ReadingSession::track() {
    const float bottom = m_visible.bottom();
    const auto after = std::upper_bound(m_rowChapters.begin(), m_rowChapters.end(), bottom,
                                        [this](float y, const std::shared_ptr<Chapter>& chapter) {
                                            return y < static_cast<float>(extent(*chapter).start);
                                        });
    if (after == m_rowChapters.begin())
        return;
    const std::shared_ptr<Chapter>& tracked = *std::prev(after);
    if (tracked == m_tracked)
        return;
    m_tracked = tracked;
    onTrackedChange(m_tracked);
    if (isLocked(*m_tracked) || isRead(m_tracked->id))
        return;
    m_unsavedRead.push_back(m_tracked->id);
    onFirstRead(*m_tracked);
}

bool ReadingSession::haveLockBefore(const Chapter& chapter) const {
    return ChapterAccess::haveLockBefore(*m_book, chapter);
}

ReadingSession::UnlockResult ReadingSession::canUnlock(const Chapter& chapter) const {
    if (!isLocked(chapter))
        return UnlockResult::AlreadyReadable;
    if (haveLockBefore(chapter))
        return UnlockResult::EarlierLocked;
    if (UserData::getTicket() < ChapterAccess::unlockPrice)
        return UnlockResult::NotEnoughTickets;
    return UnlockResult::Unlocked;
}

ReadingSession::UnlockResult ReadingSession::unlock(const std::shared_ptr<Chapter>& chapter) {
    if (!chapter || indexOf(*chapter) == kNoChapter) {
        Debug::LogError("ReadingSession: unlock needs a chapter of book " + std::to_string(m_book->id));
        return UnlockResult::Failed;
    }
    const UnlockResult result = canUnlock(*chapter);
    if (result != UnlockResult::Unlocked)
        return result;
    return ChapterAccess::unlockChapter(*m_book, chapter) ? UnlockResult::Unlocked : UnlockResult::Failed;
}

bool ReadingSession::autoUnlock() const {
    return m_book->autoUnlock;
}

void ReadingSession::onUnlockEvent(int, const Args& param) {
    const auto* unlocked = param.empty() ? nullptr : std::any_cast<std::shared_ptr<Chapter>>(&param[0]);
    if (unlocked && *unlocked && indexOf(**unlocked) != kNoChapter)
        onUnlocked(*unlocked);
}

void ReadingSession::savePosition() {
    LocalSaveManager::WriteBatch oneWrite;
    // A pull past the top springs back; it is no place to reopen at.
    const int32_t y = std::max(0, static_cast<int32_t>(m_visible.top));
    if (m_savedPos == 0 || m_savedPos != y) {
        Debug::Log("保存位置");
        LocalSaveManager::saveBookIntValue(m_book->id, "readPos", y);
        m_savedPos = y;
    }
    if (m_savedChapter == 0 || !m_tracked || m_savedChapter != m_tracked->id) {
        Debug::Log("保存章节GameData.currentBook=" + std::to_string(m_book->id) +
                   ",GameData.currentViewChapter=" +
                   (m_tracked ? std::to_string(m_tracked->id) : std::string("null")));
        if (m_tracked) {
            LocalSaveManager::saveBookIntValue(m_book->id, "readChapter", m_tracked->id);
            m_savedChapter = m_tracked->id;
        }
    }
    if (m_place && m_place != m_savedPlace) {
        LocalSaveManager::saveBookObjectInts(
            m_book->id, placeKey, {{"chapter", m_place.chapterId}, {"character", m_place.character}});
        m_savedPlace = m_place;
    }
    for (const int32_t id : m_unsavedRead)
        LocalSaveManager::saveBookIntArrValue(m_book->id, "read", id);
    m_unsavedRead.clear();
    // The document keeps what did not reach the disk; the next save writes it
    // all again rather than only what changes after this one.
    if (!oneWrite.commit()) {
        m_savedPos = -1;
        m_savedChapter = 0;
        m_savedPlace = {};
    }
}
