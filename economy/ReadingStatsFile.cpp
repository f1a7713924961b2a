/*
 * Keeps one ReadingStats in memory together with the path of its file and writes it back only
 * after a change. Opening reads the file once, editing hands out the statistics and marks them
 * changed, and a successful write of the whole document clears the mark. A failed write leaves the
 * mark set, so the data goes out with a later call.
 */
#include "economy/ReadingStatsFile.h"

#include "engine/core/Log.h"
#include "engine/device/DurableFile.h"

#include <fmt/format.h>

namespace {

ReadingStatsFile* s_current = nullptr;

// Far beyond years of daily reading.
constexpr size_t readLimit = 16 * 1024 * 1024;

DeviceResult<ReadingStats> parse(const std::filesystem::path& file, const std::string& bytes) {
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    // The text for bytes that do not parse at all; fromJson replaces it when the JSON is valid but
    // its content is not.
    std::string problem = "it is not valid JSON";
    if (!document.is_discarded()) {
        if (std::optional<ReadingStats> stats = ReadingStats::fromJson(document, problem))
            return std::move(*stats);
    }
    return DeviceError{fmt::format("the file {} is damaged ({})", file.string(), problem)};
}

} // namespace

ReadingStatsFile::ReadingStatsFile(std::filesystem::path file, ReadingStats stats)
    : m_file(std::move(file))
    , m_stats(std::move(stats)) {}

DeviceResult<ReadingStats> ReadingStatsFile::inspect(const std::filesystem::path& file) {
    DeviceResult<std::optional<std::string>> bytes = DurableFile::read(file, readLimit);
    if (!bytes.ok())
        return bytes.error();
    if (!bytes.value())
        return ReadingStats{};
    return parse(file, *bytes.value());
}

DeviceResult<ReadingStatsFile> ReadingStatsFile::open(std::filesystem::path file) {
    DeviceResult<std::optional<std::string>> bytes = DurableFile::read(file, readLimit);
    // An unreadable file ends the call instead of starting empty, as the next write could then
    // replace statistics that are still intact.
    if (!bytes.ok()) {
        Debug::LogError(fmt::format("Reading statistics: {}", bytes.error().message));
        return bytes.error();
    }
    if (!bytes.value())
        return ReadingStatsFile(std::move(file), {});
    DeviceResult<ReadingStats> stats = parse(file, *bytes.value());
    if (!stats.ok()) {
        Debug::LogError(fmt::format("Reading statistics: {}; {} and started anew", stats.error().message,
                                    DurableFile::moveAside(file).said));
        return ReadingStatsFile(std::move(file), {});
    }
    return ReadingStatsFile(std::move(file), std::move(stats.value()));
}

// Each call sets the mark and flush clears it. A reference kept across a flush would change the
// data unmarked, so call this anew for each change.
ReadingStats& ReadingStatsFile::edit() {
    m_changed = true;
    return m_stats;
}

void ReadingStatsFile::writeIfDue(int64_t nowMillis) {
    // INT64_MIN is tested first because subtracting it would overflow. After a write at 100,000
    // the next is due at 130,000.
    if (m_changed && (m_lastWriteMillis == INT64_MIN || nowMillis - m_lastWriteMillis >= writeIntervalMillis))
        (void)flush(nowMillis); // a failure is logged and the changes wait for the next write
}

DeviceStatus ReadingStatsFile::flush(int64_t nowMillis) {
    if (!m_changed)
        return {};
    // Set before the write, so a failed attempt also makes writeIfDue wait the full interval
    // before trying again.
    m_lastWriteMillis = nowMillis;
    DeviceStatus written = DurableFile::replace(m_file, m_stats.toJson().dump(1));
    if (!written.ok()) {
        Debug::LogError(fmt::format("Reading statistics: could not write {} ({})", m_file.string(),
                                    written.error().message));
        return written;
    }
    m_changed = false;
    return written;
}

ReadingStatsFile* ReadingStatsFile::instance() {
    return s_current;
}

void ReadingStatsFile::setCurrent(ReadingStatsFile* file) {
    s_current = file;
}
