#pragma once

#include "economy/ReadingStats.h"
#include "engine/device/DeviceResult.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

// The device's reading statistics, in a document of their own beside the
// preference store ("reading-stats.json"), not in the save: written whole
// through DurableFile, so a crash leaves the old document or the new one, at
// most once per writeInterval while reading and at once when reading stops.
// Main thread only.
class ReadingStatsFile {
public:
    static constexpr std::string_view fileName = "reading-stats.json";
    static constexpr int64_t writeIntervalMillis = 30'000;

    // The statistics kept in the file; a missing file gives none. A damaged
    // document is moved aside ("<name>.damaged-<unix time>") with an error line,
    // and empty statistics start. Fails, with an error line, only when the file
    // exists but cannot be read.
    static DeviceResult<ReadingStatsFile> open(std::filesystem::path file);
    // Reads without changing anything on disk; a damaged document is an error.
    static DeviceResult<ReadingStats> inspect(const std::filesystem::path& file);

    const ReadingStats& stats() const { return m_stats; }
    // The statistics to change; the change is written by the next due write.
    ReadingStats& edit();
    // Writes the changes when the last write is at least writeInterval old.
    void writeIfDue(int64_t nowMillis);
    // Writes the changes now, if there are any; a failure is an error line and
    // the changes wait for the next write.
    DeviceStatus flush(int64_t nowMillis);

    const std::filesystem::path& file() const { return m_file; }

    // The file the app opened at start-up, or null. The app owns it.
    static ReadingStatsFile* instance();
    static void setCurrent(ReadingStatsFile* file);

private:
    ReadingStatsFile(std::filesystem::path file, ReadingStats stats);

    std::filesystem::path m_file;
    ReadingStats m_stats;
    bool m_changed = false;
    // No write yet: the first change is written at once.
    int64_t m_lastWriteMillis = INT64_MIN;
};
