// The preference store's file: any bytes open as a store (a damaged file is
// moved aside), and a store that opened takes a change and reads it back.
#include "engine/device/Preferences.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    FuzzSupport::clearScratch();
    const std::filesystem::path file = FuzzSupport::scratchFolder() / "preferences.json";
    FuzzSupport::writePlain(file, FuzzSupport::text(data, size));
    (void)Preferences::inspect(file);
    DeviceResult<Preferences> store = Preferences::open(file);
    if (!store.ok())
        std::abort();
    if (!store.value().setString("localSave", "fuzz").ok())
        std::abort();
    DeviceResult<Preferences> again = Preferences::open(file);
    if (!again.ok() || again.value().getString("localSave") != "fuzz")
        std::abort();
    return 0;
}
