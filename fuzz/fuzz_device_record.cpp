// The device record the host sends at start-up.
#include "fuzz/FuzzSupport.h"
#include "platform/NativeReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    (void)NativeReceiver::parsePhoneInfo(std::string(FuzzSupport::text(data, size)));
    return 0;
}
