/*
 * Links DurableFile's durable-write callback to the page's own persist function.
 */
#include "platform/web/WebStorage.h"

#include "engine/device/DurableFile.h"

#include <emscripten.h>

void WebStorage::persistDurableWrites() {
    DurableFile::setOnDurable([] { EM_ASM({ Module.velnorStorage.persist(); }); });
}
