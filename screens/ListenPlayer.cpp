/*
 * Reads the book aloud by keeping a few utterances queued in the speech engine and following the
 * marks it sends back. play() finds the place, startAt() clears the old queue, beginChapter()
 * splits the chapter into paragraphs and fill() tops up the queue, running on into later chapters.
 * onMark() turns sentence and word marks into chapter positions, and each End mark leads through
 * finishUtterance() to more text, a locked chapter or a stop. Every utterance in m_queued records
 * its chapter and base offset, which is how a mark finds its place in the text.
 */
#include "screens/ListenPlayer.h"

#include "engine/core/Log.h"
#include "engine/text/Utf16.h"

#include <algorithm>
#include <cmath>

namespace {

// Utterances handed to the engine ahead of the one being heard.
constexpr size_t queuedAhead = 3;

// Off and the end-of-chapter timer give 0, which update() takes as no countdown; finishUtterance()
// handles the latter.
double sleepSeconds(ListenPlayer::SleepTimer timer) {
    switch (timer) {
    case ListenPlayer::SleepTimer::Minutes15:
        return 15 * 60.0;
    case ListenPlayer::SleepTimer::Minutes30:
        return 30 * 60.0;
    case ListenPlayer::SleepTimer::Minutes60:
        return 60 * 60.0;
    default:
        return 0.0;
    }
}

std::string chapterName(int32_t id) {
    return "Chapter " + std::to_string(id);
}

} // namespace

ListenPlayer::ListenPlayer(SpeechEngine& speech, ReadingSession& session)
    : m_speech(speech)
    , m_session(session)
    , m_voice(speech.defaultVoice()) {
    // The handler captures this, so the destructor has to remove it while the engine still exists.
    m_speech.setMarkHandler([this](const SpeechMark& mark) { onMark(mark); });
}

ListenPlayer::~ListenPlayer() {
    // At the end of a run the host's engine may be gone before the reader.
    if (SpeechEngine::instance() != &m_speech)
        return;
    // Removed before the stop, so that no mark caused by stopping reaches a half-destroyed player.
    m_speech.setMarkHandler(nullptr);
    m_speech.stop();
}

void ListenPlayer::play() {
    if (m_state == State::Playing)
        return;
    m_message.clear();
    // The queue and the paragraphs survive a pause, so the engine only has to resume.
    if (m_state == State::Paused) {
        m_speech.resume();
        setState(State::Playing);
        return;
    }
    const ReadingPlace place = m_session.place();
    std::shared_ptr<Chapter> chapter = place ? m_session.chapter(place.chapterId) : nullptr;
    if (!chapter && !m_session.rowChapters().empty())
        chapter = m_session.rowChapters().front();
    if (!chapter)
        return;
    // stop() makes no resume call, so after pause and stop the engine is told to resume before it
    // gets new text.
    m_speech.resume();
    setState(State::Playing);
    // The saved character counts only for its own chapter; the fallback to the row's first chapter
    // starts at 0, which also speaks its name.
    startAt(chapter, place.chapterId == chapter->id ? place.character : 0);
}

void ListenPlayer::pause() {
    if (m_state != State::Playing)
        return;
    m_speech.pause();
    setState(State::Paused);
}

void ListenPlayer::stop() {
    m_speech.stop();
    // With the queue empty, late marks of stopped utterances match nothing in onMark(). The
    // message is left alone here.
    m_queued.clear();
    m_paragraphs.clear();
    m_lockedAhead.reset();
    m_sentence.reset();
    m_word.reset();
    setState(State::Stopped);
}

void ListenPlayer::toggle() {
    if (m_state == State::Playing)
        pause();
    else
        play();
}

void ListenPlayer::nextRate() {
    // The small margin steps past the current rate despite float rounding. The rates must be in
    // ascending order; after the last comes the first again.
    const float* next = std::upper_bound(std::begin(rates), std::end(rates), m_rate + 0.01f);
    setRate(next == std::end(rates) ? rates[0] : *next);
}

void ListenPlayer::setRate(float rate) {
    const float clamped = std::clamp(rate, SpeechEngine::minRate, SpeechEngine::maxRate);
    if (clamped == m_rate)
        return;
    m_rate = clamped;
    // Utterances already handed over carry the old rate, so they have to be spoken anew.
    restartAtWord();
}

std::string ListenPlayer::voiceName() const {
    for (const SpeechVoice& voice : m_speech.voices()) {
        if (voice.id != m_voice)
            continue;
        // Every voice offered is English: "English (America)" is shown as "America".
        const std::string_view name = voice.name;
        const std::string_view english = "English (";
        // Needs at least one character between the brackets.
        if (name.size() > english.size() + 1 && name.substr(0, english.size()) == english &&
            name.back() == ')')
            return std::string(name.substr(english.size(), name.size() - english.size() - 1));
        return voice.name;
    }
    return m_voice;
}

void ListenPlayer::nextVoice() {
    // The books are English: the voices of English.
    std::vector<std::string> english;
    // Accepts "en" and tags such as "en-US", but not a longer code that merely begins with "en".
    for (const SpeechVoice& voice : m_speech.voices())
        if (voice.language == "en" || voice.language.rfind("en-", 0) == 0)
            english.push_back(voice.id);
    if (english.empty())
        return;
    const auto at = std::find(english.begin(), english.end(), m_voice);
    // Wraps from the last voice to the first, which also serves when the current voice is not in
    // the list.
    m_voice = at == english.end() || at + 1 == english.end() ? english.front() : *(at + 1);
    restartAtWord();
}

void ListenPlayer::nextSleepTimer() {
    // Steps by enum value, so Minutes60 has to stay the last timer and the values contiguous.
    m_sleep = m_sleep == SleepTimer::Minutes60 ? SleepTimer::Off
                                               : static_cast<SleepTimer>(static_cast<int>(m_sleep) + 1);
    m_sleepLeft = sleepSeconds(m_sleep);
    onStateChange();
}

void ListenPlayer::update(double seconds) {
    // Time runs only while playing; a pause keeps what is left.
    if (m_state != State::Playing || m_sleepLeft <= 0.0)
        return;
    m_sleepLeft = std::max(0.0, m_sleepLeft - seconds);
    if (m_sleepLeft > 0.0)
        return;
    m_sleep = SleepTimer::Off;
    pause();
    m_message = "Paused by the sleep timer";
    // pause() has already notified once, but before the message was set, so listeners are told
    // again.
    onStateChange();
}

void ListenPlayer::startAt(const std::shared_ptr<Chapter>& chapter, int32_t character) {
    // Old speech goes first. Otherwise its utterances would count towards the limit in fill() and
    // be heard before the new place.
    m_speech.stop();
    m_queued.clear();
    m_lockedAhead.reset();
    if (!readable(*chapter)) {
        enterLockedChapter(chapter);
        return;
    }
    beginChapter(*chapter, character);
    fill();
}

void ListenPlayer::restartAtWord() {
    if (m_state == State::Stopped) {
        onStateChange();
        return;
    }
    const bool wasPaused = m_state == State::Paused;
    // Restarts from the last word heard or, before any word mark, from the front of the queue.
    // While a title is being spoken the start is 0, so the title is said again.
    int32_t chapterId = m_word ? m_word->chapterId : m_queued.empty() ? 0 : m_queued.front().chapterId;
    int32_t character = m_word ? m_word->start : m_queued.empty() ? 0 : m_queued.front().base;
    if (std::shared_ptr<Chapter> chapter = m_session.chapter(chapterId)) {
        startAt(chapter, character);
        // startAt() hands over new utterances without touching m_state, so the engine is paused
        // again to match.
        if (wasPaused)
            m_speech.pause();
    }
    onStateChange();
}

void ListenPlayer::beginChapter(const Chapter& chapter, int32_t from) {
    // Set before anything is queued, because queue() stamps each utterance with this chapter.
    m_fillChapter = chapter.id;
    const std::vector<SpokenParagraph> paragraphs = chapterParagraphs(chapter.text().value_or(""), from);
    m_paragraphs.assign(paragraphs.begin(), paragraphs.end());
    // Only a start from the top announces the chapter; going on in the middle does not.
    if (from <= 0)
        queue(chapterName(chapter.id) + ".", 0, true);
}

void ListenPlayer::queue(std::string text, int32_t base, bool title) {
    const uint32_t id = m_speech.speak({text, m_voice, m_rate});
    m_queued.push_back({id, m_fillChapter, base, title, std::move(text)});
}

void ListenPlayer::fill() {
    // The count includes the utterance being heard. With two paragraphs left, the queue holds both
    // and the next chapter's title, so speech crosses the boundary without waiting for an End
    // mark.
    while (m_queued.size() < queuedAhead && !m_lockedAhead) {
        if (!m_paragraphs.empty()) {
            SpokenParagraph paragraph = std::move(m_paragraphs.front());
            m_paragraphs.pop_front();
            queue(std::move(paragraph.text), paragraph.start, false);
            continue;
        }
        std::shared_ptr<Chapter> next = chapterAfter(m_fillChapter);
        if (!next)
            return;
        if (next->id != m_fillChapter + 1)
            Debug::LogWarning(chapterName(m_fillChapter + 1) + " has no text; listening goes on with " +
                              chapterName(next->id));
        if (!readable(*next)) {
            // Only remembered for now: it is entered once everything before it has been heard, so
            // listening ahead does not move the reader there or unlock it early.
            m_lockedAhead = next;
            return;
        }
        beginChapter(*next, 0);
    }
}

void ListenPlayer::enterLockedChapter(const std::shared_ptr<Chapter>& chapter) {
    // As when scrolling: its beginning comes into view, and the session
    // unlocks it there if auto-unlock may.
    const ReadingSession::UnlockResult could = m_session.canUnlock(*chapter);
    m_session.moveTo(ReadingPlace{chapter->id, 0});
    if (readable(*chapter)) {
        beginChapter(*chapter, 0);
        fill();
        return;
    }
    const std::string name = chapterName(chapter->id);
    // Checked first, because with auto-unlock off no attempt was made and the reasons below would
    // mislead.
    if (!m_session.autoUnlock()) {
        stopWith(name + " is locked: unlock it, or turn auto-unlock on, to listen on");
        return;
    }
    switch (could) {
    case ReadingSession::UnlockResult::EarlierLocked:
        stopWith(name + " is locked, and so is a chapter before it: unlock them to listen on");
        break;
    case ReadingSession::UnlockResult::NotEnoughTickets:
        stopWith("Not enough tickets to unlock " + name + ": listening stopped");
        break;
    case ReadingSession::UnlockResult::Failed:
        stopWith(name + " could not be unlocked: listening stopped");
        break;
    default:
        stopWith(name + " is locked: unlock it to listen on");
        break;
    }
}

void ListenPlayer::onMark(const SpeechMark& mark) {
    const auto it = std::find_if(m_queued.begin(), m_queued.end(),
                                 [&](const Queued& queued) { return queued.utterance == mark.utterance; });
    // Marks of utterances dropped by a restart or a stop end here.
    if (it == m_queued.end())
        return;
    switch (mark.kind) {
    case SpeechMarkKind::Sentence:
        m_sentence = spokenRange(*it, mark);
        onSentence(*m_sentence);
        break;
    case SpeechMarkKind::Word:
        // The spoken title is not part of the chapter's text, so it maps to an empty range at 0.
        m_word = it->title ? Spoken{it->chapterId, 0, 0}
                           : Spoken{it->chapterId, it->base + static_cast<int32_t>(mark.offset),
                                    static_cast<int32_t>(mark.length)};
        onWord(*m_word);
        break;
    case SpeechMarkKind::End: {
        // Copied because the erase invalidates the iterator. The erase also drops earlier
        // utterances, so one whose End mark never came cannot block the queue.
        const Queued done = *it;
        m_queued.erase(m_queued.begin(), it + 1);
        finishUtterance(done);
        break;
    }
    }
}

void ListenPlayer::finishUtterance(const Queued& done) {
    // With utterances left, the chapter is over when the front one belongs to another. With none
    // left, it is over when no paragraphs remain or those remaining are of a later chapter.
    const bool chapterEnded = m_queued.empty() ? m_paragraphs.empty() || m_fillChapter != done.chapterId
                                               : m_queued.front().chapterId != done.chapterId;
    // Decided before fill(), so no further text is handed over; any of the next chapter already
    // queued is dropped by the stop.
    if (chapterEnded && m_sleep == SleepTimer::EndOfChapter) {
        m_sleep = SleepTimer::Off;
        stopWith("Stopped at the end of " + chapterName(done.chapterId) + " by the sleep timer");
        return;
    }
    fill();
    if (!m_queued.empty())
        return;
    // Moving the pointer out empties m_lockedAhead, without which fill() would queue nothing after
    // the chapter is unlocked.
    if (std::shared_ptr<Chapter> locked = std::move(m_lockedAhead)) {
        enterLockedChapter(locked);
        return;
    }
    stopWith("The end of the book");
}

void ListenPlayer::stopWith(std::string message) {
    // stop() comes first and may notify without the new message; the call at the end announces it.
    stop();
    m_message = std::move(message);
    Debug::Log("Listening stopped: " + m_message);
    onStateChange();
}

void ListenPlayer::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    onStateChange();
}

std::shared_ptr<Chapter> ListenPlayer::chapterAfter(int32_t chapterId) const {
    // The first greater id is the next chapter only if the row is in ascending order. Gaps in the
    // ids are passed over.
    for (const std::shared_ptr<Chapter>& chapter : m_session.rowChapters())
        if (chapter->id > chapterId)
            return chapter;
    return nullptr;
}

bool ListenPlayer::readable(const Chapter& chapter) const {
    return m_session.canUnlock(chapter) == ReadingSession::UnlockResult::AlreadyReadable;
}

ListenPlayer::Spoken ListenPlayer::spokenRange(const Queued& queued, const SpeechMark& mark) {
    if (queued.title)
        return {queued.chapterId, 0, 0};
    // A sentence runs to the next one; the blanks between them are no part of it.
    int32_t end = static_cast<int32_t>(mark.offset + mark.length);
    // Marks count UTF-16 units while the text is UTF-8, so the end is converted once. A space is
    // one of each, which lets both positions step back together: in "Hi.  Go" a mark of offset 0
    // and length 5 ends at 3, and with base 120 the range is 120, length 3.
    size_t byte = utf8Offset(queued.text, end);
    while (byte > 0 && end > static_cast<int32_t>(mark.offset) && queued.text[byte - 1] == ' ') {
        --byte;
        --end;
    }
    return {queued.chapterId, queued.base + static_cast<int32_t>(mark.offset),
            end - static_cast<int32_t>(mark.offset)};
}
