// The preference store's two generations: the input is the file's bytes, and
// after the first "\n--\n" those of the previous generation. Any bytes open as
// a store: a damaged file is moved aside and the store starts from a readable
// previous generation, else empty; a store that opened takes a change and
// reads it back.
#include "engine/device/Preferences.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

constexpr std::string_view separator = "\n--\n";
constexpr std::string_view key = "localSave";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    FuzzSupport::clearScratch();
    const std::string_view input = FuzzSupport::text(data, size);
    const size_t cut = input.find(separator);
    const std::filesystem::path file = FuzzSupport::scratchFolder() / "preferences.json";
    FuzzSupport::writePlain(file, input.substr(0, cut));
    if (cut != std::string_view::npos)
        FuzzSupport::writePlain(Preferences::previousGeneration(file), input.substr(cut + separator.size()));
    const DeviceResult<Preferences> current = Preferences::inspect(file);
    const DeviceResult<Preferences> previous = Preferences::inspect(Preferences::previousGeneration(file));

    DeviceResult<Preferences> store = Preferences::open(file);
    if (!store.ok())
        std::abort();
    const std::optional<Preferences::Recovery> recovery = store.value().takeRecovery();
    const bool previousReadable = cut != std::string_view::npos && previous.ok();
    const DeviceResult<Preferences>& expected = current.ok() ? current : previous;
    if (recovery.has_value() == current.ok() || (recovery && recovery->fromPrevious != previousReadable))
        std::abort();
    if (expected.ok() && (store.value().hasKey(key) != expected.value().hasKey(key) ||
                          store.value().getString(key) != expected.value().getString(key)))
        std::abort();
    if (!current.ok() && !previousReadable && store.value().hasKey(key))
        std::abort();

    if (!store.value().setString(key, "fuzz").ok())
        std::abort();
    DeviceResult<Preferences> again = Preferences::open(file);
    if (!again.ok() || again.value().getString(key) != "fuzz")
        std::abort();
    return 0;
}
