// The host's state file: any bytes give an installation identifier, kept
// when the file held a sound one and made afresh otherwise.
#include "fuzz/FuzzSupport.h"
#include "platform/host/HostState.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    FuzzSupport::clearScratch();
    const std::filesystem::path& folder = FuzzSupport::scratchFolder();
    FuzzSupport::writePlain(folder / HostState::fileName, FuzzSupport::text(data, size));
    DeviceResult<HostState> state = HostState::open(folder);
    if (!state.ok() || !isUuidV4(state.value().uuid()))
        std::abort();
    DeviceResult<HostState> again = HostState::open(folder);
    if (!again.ok() || again.value().uuid() != state.value().uuid())
        std::abort();
    return 0;
}
