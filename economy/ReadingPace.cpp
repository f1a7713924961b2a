/*
 * Answers the measured pace when a statistics file is open and gives one above zero, otherwise
 * kUntilMeasured.
 */
#include "economy/ReadingPace.h"

#include "economy/ReadingStatsFile.h"

namespace ReadingPace {

double wordsPerMinute() {
    const ReadingStatsFile* file = ReadingStatsFile::instance();
    const double measured = file ? file->stats().wordsPerMinute().value_or(0) : 0;
    return measured > 0 ? measured : kUntilMeasured;
}

} // namespace ReadingPace
