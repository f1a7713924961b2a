#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What the user has read, counted from real reading: time with the text moving,
// the words that passed the top of the visible text, chapters finished. Kept per
// local day and per book; every day a figure asks about is a local calendar day
// of the device's zone at the instant the reading happened.
//
// Stored as
//   {"days": {"2027-01-04": {"1": {"ms": 812000, "words": 2310, "chapters": 1}}},
//    "finished": {"1": [1, 2]}}
// where "finished" holds, per book, the chapters counted as finished, so a
// chapter read twice is counted once.
class ReadingStats {
public:
    struct Totals {
        int64_t millis = 0;
        int64_t words = 0;
        int32_t chapters = 0;

        bool operator==(const Totals&) const = default;
        Totals& operator+=(const Totals& other);
    };
    struct Streaks {
        // Days in a row up to today, or up to yesterday while today has no reading yet.
        int32_t current = 0;
        int32_t longest = 0;

        bool operator==(const Streaks&) const = default;
    };
    // A local calendar date as days since 1970-01-01.
    using Day = int32_t;

    // Reading time between two instants (Unix milliseconds), split at every
    // local midnight between them.
    void addTime(int32_t bookId, int64_t fromMillis, int64_t toMillis);
    void addWords(int32_t bookId, int64_t atMillis, int64_t words);
    // Counts the chapter as finished on the day of the instant, once for each
    // chapter of a book; false when it had been counted before.
    bool finishChapter(int32_t bookId, int32_t chapterId, int64_t atMillis);

    Totals onDay(Day day) const;
    // Both days included.
    Totals between(Day first, Day last) const;
    Totals allTime() const;
    Totals ofBook(int32_t bookId) const;
    // The books with any reading, in id order.
    std::vector<int32_t> books() const;
    Streaks streaks(Day today) const;
    // Words per minute over all reading, once enough of it is measured to mean
    // something; no value before.
    std::optional<double> wordsPerMinute() const;
    bool empty() const { return m_days.empty(); }

    static Day dayOf(int64_t unixMillis);
    // "YYYY-MM-DD".
    static std::string dateText(Day day);

    nlohmann::json toJson() const;
    // The statistics a stored document holds; no value, with the problem, for
    // a document that is not of this form.
    static std::optional<ReadingStats> fromJson(const nlohmann::json& document, std::string& problem);

    bool operator==(const ReadingStats&) const = default;

private:
    Totals& entry(int32_t bookId, int64_t atMillis);

    // Keyed by (day, book).
    std::map<std::pair<Day, int32_t>, Totals> m_days;
    std::map<int32_t, std::set<int32_t>> m_finished;
};
