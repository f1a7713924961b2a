/*
 * Records attribution events as lines of JSON in a local spool file and sends the SDK's other
 * notices to the log. For an event the line is built first, since its size decides whether the
 * spool must be trimmed; only then is it appended. Failures are logged and not passed on to the
 * caller.
 */
#include "platform/host/SpoolAttributionSdk.h"

#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/DeviceResult.h"
#include "engine/device/DurableFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string utcText(int64_t unixMillis) {
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds{unixMillis}};
    // Floor, unlike truncation, puts times before 1970 on the right day: -1 ms falls on 1969-12-31
    // with 86399999 ms left over, which prints as 23:59:59.999.
    const sys_days date = floor<days>(time);
    const year_month_day calendar{date};
    const hh_mm_ss clock{time - date};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(calendar.year()),
                       static_cast<unsigned>(calendar.month()), static_cast<unsigned>(calendar.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
}

// One write of the whole line to a file opened for appending, so lines of
// several writers never interleave. Opening never waits on a FIFO, and only a
// regular file is written.
DeviceStatus appendLine(const std::filesystem::path& file, const std::string& line) {
    const DeviceResult<int> opened = DurableFile::openForWriting(file, O_APPEND | O_NOFOLLOW, 0600);
    if (!opened.ok()) {
        return opened.error();
    }
    const int fd = opened.value();
    const ssize_t written = ::write(fd, line.data(), line.size());
    // The error text is taken before close, which may overwrite errno.
    const std::string writeError = written < 0 ? std::strerror(errno) : "";
    ::close(fd);
    // A short write is a failure too, but sets no errno, so it gets a message of its own.
    if (written != static_cast<ssize_t>(line.size())) {
        return DeviceError{written < 0 ? writeError : "the line was cut short"};
    }
    return {};
}

// Makes room for `incoming` more bytes: when the spool would pass the limit,
// keeps only its newest whole lines within half the limit.
DeviceStatus makeRoom(const std::filesystem::path& file, size_t incoming, size_t limit) {
    struct stat status {};
    // A missing spool needs no room, and anything but a regular file is left alone; lstat looks at
    // a link itself, not at its target.
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<size_t>(status.st_size) + incoming <= limit)
        return {};
    const DeviceResult<std::optional<std::string>> bytes = DurableFile::read(file);
    if (!bytes.ok())
        return bytes.error();
    const std::string kept = bytes.value().value_or("");
    const std::string_view text = kept;
    // The incoming line counts towards the half: with a limit of 1048576 and 300 bytes incoming,
    // at most 523988 old bytes stay. The comparison also keeps the unsigned subtraction from
    // wrapping when the line alone fills the half.
    const size_t keep = limit / 2 > incoming ? limit / 2 - incoming : 0;
    size_t start = text.size() > keep ? text.size() - keep : 0;
    // From the start of the first whole line at or after the cut.
    if (start > 0 && text[start - 1] != '\n') {
        // The cut fell inside a line, so the rest of that line goes too; with no newline after the
        // cut nothing is kept.
        const size_t newline = text.find('\n', start);
        start = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    return DurableFile::replace(file, text.substr(start));
}

} // namespace

SpoolAttributionSdk::SpoolAttributionSdk(std::filesystem::path spoolFile, size_t sizeLimit)
    : m_spoolFile(std::move(spoolFile))
    , m_sizeLimit(sizeLimit) {}

void SpoolAttributionSdk::setIsDebug(bool isDebug) {
    Debug::Log(fmt::format("attribution SDK: debug {}", isDebug ? "True" : "False"));
}

void SpoolAttributionSdk::initSDK(const std::string&, const std::optional<std::string>& callbackReceiver) {
    Debug::Log(
        fmt::format("attribution SDK: initialised, callbacks to {}", callbackReceiver.value_or("nobody")));
}

void SpoolAttributionSdk::startSDK() {
    Debug::Log(fmt::format("attribution SDK: started, events go to {}", m_spoolFile.string()));
}

void SpoolAttributionSdk::setCustomerUserId(const std::string& id) {
    m_customerUserId = id;
}

void SpoolAttributionSdk::sendEvent(const std::string& eventName, const AttributionParameters& parameters) {
    const nlohmann::ordered_json line = {
        {"time", utcText(Clock::nowUnixMillis())},
        {"customer_user_id", m_customerUserId},
        {"event_name", eventName},
        {"parameters", attributionParametersJson(parameters)},
    };
    // Indent -1 keeps the JSON on one line, and line breaks inside strings are escaped, so the
    // added newline ends the record. Invalid UTF-8 is replaced, where the default handler would
    // throw.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // A failed trim does not stop the append: the event is still recorded, even if that takes the
    // spool past the limit.
    if (const DeviceStatus room = makeRoom(m_spoolFile, text.size(), m_sizeLimit); !room.ok())
        Debug::LogError(fmt::format("attribution SDK: cannot drop the oldest events of {}: {}",
                                    m_spoolFile.string(), room.error().message));
    const DeviceStatus appended = appendLine(m_spoolFile, text);
    if (!appended.ok()) {
        Debug::LogError(fmt::format("attribution SDK: cannot append the event {} to {}: {}", eventName,
                                    m_spoolFile.string(), appended.error().message));
    }
}

void SpoolAttributionSdk::AFLog(const std::string& tag, const std::string& message) {
    Debug::Log(fmt::format("{}: {}", tag, message));
}
