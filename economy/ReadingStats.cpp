/*
 * Adds up reading time, words and finished chapters in a map ordered by local day and then book,
 * and answers questions by summing parts of it. Instants arrive as Unix milliseconds and become
 * day numbers through the local wall clock, so the day is fixed when reading is recorded, not when
 * it is asked about. A second map remembers the finished chapters of a book, which keeps repeats
 * out of the counts. Both maps are written to JSON and come back through a strict reader that
 * rejects the whole document at the first bad entry.
 */
#include "economy/ReadingStats.h"

#include "economy/TimeUtil.h"
#include "engine/device/Clock.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace {

constexpr int64_t millisPerDay = TimeUtil::secondsPerDay * 1000;
// Below this much reading a words-per-minute figure is mostly noise.
constexpr int64_t minMillisForPace = 2 * 60 * 1000;
constexpr int64_t minWordsForPace = 200;
// Beyond any real reading: a figure larger than this is damage.
constexpr int64_t maxFigure = int64_t{1} << 50;

// Rounds down for a positive divisor, where plain division rounds towards zero. Times before 1970
// need this: -1 ms divided by a day gives 0 with remainder -1, which becomes day -1.
int64_t floorDiv(int64_t value, int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

int64_t wallMillisAt(int64_t unixMillis) {
    return TimeUtil::wallMillis(Clock::localTimeAt(unixMillis));
}

// The instant of the first local midnight after `unixMillis`.
int64_t nextMidnight(int64_t unixMillis) {
    const int64_t wall = (floorDiv(wallMillisAt(unixMillis), millisPerDay) + 1) * millisPerDay;
    // Should the converted midnight land at or before the given instant, as around a change of the
    // zone's offset, the result is still 1 ms later. The loop in addTime ends only because each
    // step moves forward.
    return std::max(TimeUtil::unixMillis(TimeUtil::fromWallMillis(wall)), unixMillis + 1);
}

std::optional<int32_t> parseNumber(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: empty text, trailing characters and values outside
    // int32_t give no value.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<ReadingStats::Day> parseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = parseNumber(text.substr(0, 4));
    const auto month = parseNumber(text.substr(5, 2));
    const auto day = parseNumber(text.substr(8, 2));
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    const int64_t seconds = TimeUtil::DateTimeToSecond(LocalDateTime{*year, *month, *day});
    const auto parsed = static_cast<ReadingStats::Day>(floorDiv(seconds, TimeUtil::secondsPerDay));
    // 2027-02-31 would read as a day of March.
    if (ReadingStats::dateText(parsed) != text)
        return std::nullopt;
    return parsed;
}

// The member, or an empty object when the document has none.
const nlohmann::json& memberOrEmpty(const nlohmann::json& document, const char* key) {
    static const nlohmann::json empty = nlohmann::json::object();
    const auto found = document.find(key);
    return found != document.end() ? *found : empty;
}

bool isFigure(const nlohmann::json& value) {
    // The type is checked first, since get throws on a string or an object. An unsigned number too
    // large for int64_t turns negative in the conversion and fails the lower bound.
    return value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() < maxFigure;
}

} // namespace

ReadingStats::Totals& ReadingStats::Totals::operator+=(const Totals& other) {
    millis += other.millis;
    words += other.words;
    chapters += other.chapters;
    return *this;
}

ReadingStats::Day ReadingStats::dayOf(int64_t unixMillis) {
    return static_cast<Day>(floorDiv(wallMillisAt(unixMillis), millisPerDay));
}

std::string ReadingStats::dateText(Day day) {
    const LocalDateTime date = TimeUtil::SecondToDateTime(int64_t{day} * TimeUtil::secondsPerDay);
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

ReadingStats::Totals& ReadingStats::entry(int32_t bookId, int64_t atMillis) {
    // Adds a zeroed entry when the day and book have none. A mere entry already counts in empty()
    // and books(), so callers come here only with something to add.
    return m_days[{dayOf(atMillis), bookId}];
}

void ReadingStats::addTime(int32_t bookId, int64_t fromMillis, int64_t toMillis) {
    // From 23:50 to 00:10 the first pass adds 600,000 ms to the old day and the second the same to
    // the new one. An end at or before the start adds nothing.
    while (fromMillis < toMillis) {
        const int64_t end = std::min(nextMidnight(fromMillis), toMillis);
        entry(bookId, fromMillis).millis += end - fromMillis;
        fromMillis = end;
    }
}

void ReadingStats::addWords(int32_t bookId, int64_t atMillis, int64_t words) {
    if (words > 0)
        entry(bookId, atMillis).words += words;
}

bool ReadingStats::finishChapter(int32_t bookId, int32_t chapterId, int64_t atMillis) {
    // The insert both tests and records: for a chapter already in the set it reports false, and no
    // day's count changes.
    if (!m_finished[bookId].insert(chapterId).second)
        return false;
    entry(bookId, atMillis).chapters += 1;
    return true;
}

ReadingStats::Totals ReadingStats::onDay(Day day) const {
    return between(day, day);
}

ReadingStats::Totals ReadingStats::between(Day first, Day last) const {
    Totals totals;
    // Keys sort by day and then book, so INT32_MIN starts the walk ahead of the first day's books,
    // and the walk can stop at the first later day. A first day after the last gives zero totals.
    for (auto it = m_days.lower_bound({first, INT32_MIN}); it != m_days.end() && it->first.first <= last;
         ++it)
        totals += it->second;
    return totals;
}

ReadingStats::Totals ReadingStats::allTime() const {
    Totals totals;
    for (const auto& [key, figures] : m_days)
        totals += figures;
    return totals;
}

ReadingStats::Totals ReadingStats::ofBook(int32_t bookId) const {
    Totals totals;
    for (const auto& [key, figures] : m_days)
        if (key.second == bookId)
            totals += figures;
    return totals;
}

std::vector<int32_t> ReadingStats::books() const {
    std::set<int32_t> ids;
    for (const auto& [key, figures] : m_days)
        ids.insert(key.second);
    return {ids.begin(), ids.end()};
}

ReadingStats::Streaks ReadingStats::streaks(Day today) const {
    // A day counts once it has any reading time.
    std::set<Day> days;
    // Days after today are left out, so the last one in the set is the newest that can belong to
    // the current streak.
    for (const auto& [key, figures] : m_days)
        if (figures.millis > 0 && key.first <= today)
            days.insert(key.first);
    Streaks streaks;
    int32_t run = 0;
    Day previous = 0;
    // The set is sorted, so comparing with the previous day is enough to see a gap. Days 10, 11,
    // 13, 14 and 15 give runs of 1, 2, 1, 2 and 3, and the longest is 3.
    for (const Day day : days) {
        run = (run > 0 && day == previous + 1) ? run + 1 : 1;
        previous = day;
        streaks.longest = std::max(streaks.longest, run);
    }
    // After the loop, run belongs to the newest day. If that is day 15 with a run of 3, the
    // current streak is 3 when today is 16 and 0 when today is 17.
    if (!days.empty() && previous >= today - 1)
        streaks.current = run;
    return streaks;
}

std::optional<double> ReadingStats::wordsPerMinute() const {
    const Totals totals = allTime();
    // The time limit also keeps the divisor below above zero. 2,310 words in 812,000 ms give about
    // 170.7 words per minute.
    if (totals.millis < minMillisForPace || totals.words < minWordsForPace)
        return std::nullopt;
    return static_cast<double>(totals.words) * 60'000.0 / static_cast<double>(totals.millis);
}

nlohmann::json ReadingStats::toJson() const {
    nlohmann::json days = nlohmann::json::object();
    for (const auto& [key, figures] : m_days) {
        days[dateText(key.first)][std::to_string(key.second)] = {
            {"ms", figures.millis}, {"words", figures.words}, {"chapters", figures.chapters}};
    }
    nlohmann::json finished = nlohmann::json::object();
    for (const auto& [bookId, chapters] : m_finished)
        if (!chapters.empty())
            finished[std::to_string(bookId)] = chapters;
    return {{"days", std::move(days)}, {"finished", std::move(finished)}};
}

std::optional<ReadingStats> ReadingStats::fromJson(const nlohmann::json& document, std::string& problem) {
    if (!document.is_object()) {
        problem = "it is not a JSON object";
        return std::nullopt;
    }
    // Filled locally and returned only at the end, so a bad entry never yields half-read
    // statistics.
    ReadingStats stats;
    const nlohmann::json& days = memberOrEmpty(document, "days");
    if (!days.is_object()) {
        problem = "\"days\" is not an object";
        return std::nullopt;
    }
    for (const auto& [date, books] : days.items()) {
        const std::optional<Day> day = parseDate(date);
        if (!day || !books.is_object()) {
            problem = fmt::format("the day \"{}\" is not a date with books", date);
            return std::nullopt;
        }
        for (const auto& [book, figures] : books.items()) {
            const std::optional<int32_t> bookId = parseNumber(book);
            // is_object comes first because value() throws on other types. A missing figure counts
            // as 0. The chapter count is compared as int64_t, so it is known to fit before it is
            // narrowed to int32_t.
            if (!bookId || !figures.is_object() || !isFigure(figures.value("ms", nlohmann::json(0))) ||
                !isFigure(figures.value("words", nlohmann::json(0))) ||
                !isFigure(figures.value("chapters", nlohmann::json(0))) ||
                figures.value("chapters", int64_t{0}) > INT32_MAX) {
                problem = fmt::format("book \"{}\" of {} has no figures of the right form", book, date);
                return std::nullopt;
            }
            stats.m_days[{*day, *bookId}] = {figures.value("ms", int64_t{0}),
                                             figures.value("words", int64_t{0}),
                                             figures.value("chapters", int32_t{0})};
        }
    }
    const nlohmann::json& finished = memberOrEmpty(document, "finished");
    if (!finished.is_object()) {
        problem = "\"finished\" is not an object";
        return std::nullopt;
    }
    for (const auto& [book, chapters] : finished.items()) {
        const std::optional<int32_t> bookId = parseNumber(book);
        if (!bookId || !chapters.is_array()) {
            problem = fmt::format("the finished chapters of book \"{}\" are not a list", book);
            return std::nullopt;
        }
        for (const auto& chapter : chapters) {
            // Chapter numbers start at 1. A chapter listed twice is accepted, and the set keeps
            // one.
            if (!chapter.is_number_integer() || chapter.get<int64_t>() < 1 ||
                chapter.get<int64_t>() > INT32_MAX) {
                problem = fmt::format("book \"{}\" lists a finished chapter that is no chapter number", book);
                return std::nullopt;
            }
            stats.m_finished[*bookId].insert(chapter.get<int32_t>());
        }
    }
    return stats;
}
