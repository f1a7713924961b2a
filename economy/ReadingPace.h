#pragma once

// The reader's pace in words per minute, from one place for everything that
// shows time left: measured from the reading statistics once they hold
// enough reading to mean something, and until then a usual adult pace.
namespace ReadingPace {
constexpr double kUntilMeasured = 230;

double wordsPerMinute();
} // namespace ReadingPace
