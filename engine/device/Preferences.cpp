#include "engine/device/Preferences.h"

#include "engine/core/Log.h"
#include "engine/device/DurableFile.h"
#include "engine/device/Utf8.h"

#include <fmt/format.h>
#include <utility>
#include <variant>

namespace {

Preferences* s_current = nullptr;

// Why the parsed file cannot be a store, or empty when it can.
std::string damage(const nlohmann::json& parsed) {
    if (parsed.is_discarded()) {
        return "it is not valid JSON";
    }
    if (!parsed.is_object()) {
        return "it is not a JSON object";
    }
    for (const auto& [key, value] : parsed.items()) {
        if (!value.is_string()) {
            return fmt::format("the value of {} is not a string", nlohmann::json(key).dump());
        }
    }
    return {};
}

void appendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text, run, i - run);
        run = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(text, run, text.size() - run);
    out += '"';
}

// The store as compact JSON. Values are checked UTF-8 strings, so only quotes,
// backslashes and control characters need escaping, and the long runs between
// them (a stored save is hundreds of kilobytes of Base64) are copied whole: the
// general dumper looks at every byte and costs as much as the disk flush.
std::string serialise(const nlohmann::json& values) {
    size_t size = 2;
    for (const auto& [key, value] : values.items())
        size += key.size() + value.get_ref<const std::string&>().size() + 6;
    std::string out;
    out.reserve(size);
    out += '{';
    for (const auto& [key, value] : values.items()) {
        if (out.size() > 1)
            out += ',';
        appendQuoted(out, key);
        out += ':';
        appendQuoted(out, value.get_ref<const std::string&>());
    }
    out += '}';
    return out;
}

// The values of a generation, or why it cannot be read.
std::variant<nlohmann::json, std::string> readGeneration(const std::filesystem::path& file) {
    const DeviceResult<std::optional<std::string>> bytes = DurableFile::read(file);
    if (!bytes.ok()) {
        return bytes.error().message;
    }
    if (!bytes.value()) {
        return std::string("there is none");
    }
    nlohmann::json parsed = nlohmann::json::parse(*bytes.value(), nullptr, false);
    if (std::string problem = damage(parsed); !problem.empty()) {
        return problem;
    }
    return parsed;
}

} // namespace

DeviceResult<Preferences> Preferences::open(std::filesystem::path file) {
    return load(std::move(file), OnDamage::MoveAside);
}

DeviceResult<Preferences> Preferences::inspect(std::filesystem::path file) {
    return load(std::move(file), OnDamage::Fail);
}

DeviceResult<Preferences> Preferences::load(std::filesystem::path file, OnDamage onDamage) {
    DeviceResult<std::optional<std::string>> bytes = DurableFile::read(file);
    if (!bytes.ok()) {
        Debug::LogError(fmt::format("Preferences: {}", bytes.error().message));
        return bytes.error();
    }
    if (!bytes.value()) {
        return Preferences(std::move(file), nlohmann::json::object(), false);
    }
    nlohmann::json parsed = nlohmann::json::parse(*bytes.value(), nullptr, false);
    if (const std::string problem = damage(parsed); !problem.empty() && onDamage == OnDamage::Fail) {
        return DeviceError{fmt::format("the file {} is damaged ({})", file.string(), problem)};
    } else if (!problem.empty()) {
        return recover(std::move(file), problem);
    }
    return Preferences(std::move(file), std::move(parsed), true);
}

Preferences Preferences::recover(std::filesystem::path file, const std::string& problem) {
    const DurableFile::MovedAside moved = DurableFile::moveAside(file);
    std::variant<nlohmann::json, std::string> previous = readGeneration(previousGeneration(file));
    if (const std::string* unreadable = std::get_if<std::string>(&previous)) {
        Debug::LogError(
            fmt::format("Preferences: the file {} is damaged ({}); {} and started an empty store, "
                        "as the previous generation cannot be read either ({})",
                        file.string(), problem, moved.said, *unreadable));
        Preferences store(std::move(file), nlohmann::json::object(), false);
        store.m_recovery = Recovery{moved.to, false};
        return store;
    }
    Debug::LogError(fmt::format("Preferences: the file {} is damaged ({}); {} and started from the previous "
                                "generation",
                                file.string(), problem, moved.said));
    Preferences store(std::move(file), std::move(std::get<nlohmann::json>(previous)), false);
    store.m_recovery = Recovery{moved.to, true};
    // Written back at once, so that the next start finds it whether or not anything changes.
    (void)store.save();
    return store;
}

Preferences::Preferences(std::filesystem::path file, nlohmann::json values, bool fileHoldsValues)
    : m_file(std::move(file))
    , m_values(std::move(values))
    , m_fileIsGood(fileHoldsValues) {}

std::filesystem::path Preferences::previousGeneration(const std::filesystem::path& file) {
    std::filesystem::path previous = file;
    previous += ".previous";
    return previous;
}

std::optional<Preferences::Recovery> Preferences::takeRecovery() {
    return std::exchange(m_recovery, std::nullopt);
}

std::string Preferences::getString(std::string_view key, std::string_view defaultValue) const {
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::string(defaultValue) : found->get<std::string>();
}

bool Preferences::hasKey(std::string_view key) const {
    return m_values.contains(key);
}

DeviceStatus Preferences::setString(std::string_view key, std::string_view value) {
    if (!isValidUtf8(key) || !isValidUtf8(value)) {
        Debug::LogError("Preferences: refusing a key or value that is not valid UTF-8");
        return DeviceError{"not valid UTF-8"};
    }
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        m_values.emplace(key, value);
        return save();
    }
    auto& stored = found->get_ref<std::string&>();
    const bool changed = stored != value;
    if (changed) {
        stored.assign(value);
    }
    return saveIfChanged(changed);
}

DeviceStatus Preferences::deleteKey(std::string_view key) {
    const auto found = m_values.find(key);
    const bool present = found != m_values.end();
    if (present) {
        m_values.erase(found);
    }
    return saveIfChanged(present);
}

DeviceStatus Preferences::deleteAll() {
    const bool changed = !m_values.empty();
    m_values = nlohmann::json::object();
    return saveIfChanged(changed);
}

// An unchanged store is written again only when the file is behind it, so that
// repeating a change whose write failed retries the write.
DeviceStatus Preferences::saveIfChanged(bool changed) {
    return changed || m_unsaved ? save() : DeviceStatus{};
}

// A failed write keeps the change in the store instead of rolling it back. The
// app then goes on seeing what it set for the rest of the session, and the next
// change, or a repeat of this one, writes the whole store again, so a passing
// failure such as a full disk heals by itself. Rolling back would make the store
// disagree with what the app just did without making the file any more right.
DeviceStatus Preferences::save() {
    if (m_fileIsGood) {
        // The folder flush of the write below makes the copy durable too.
        const DeviceStatus kept = DurableFile::linkCopy(m_file, previousGeneration(m_file));
        if (!kept.ok()) {
            Debug::LogWarning(
                fmt::format("Preferences: {}; the previous generation is not kept", kept.error().message));
        }
    }
    DeviceStatus status = DurableFile::replace(m_file, serialise(m_values));
    m_unsaved = !status.ok();
    m_fileIsGood = m_fileIsGood || status.ok();
    if (m_unsaved) {
        Debug::LogError(
            fmt::format("Preferences: {}; the change is kept in memory only", status.error().message));
    }
    return status;
}

Preferences* Preferences::instance() {
    return s_current;
}

void Preferences::setCurrent(Preferences* store) {
    s_current = store;
}
