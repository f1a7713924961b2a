// Input scripts, read as the app reads them before a run.
#include "app/InputScript.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ParsedScript parsed = parseInputScript(FuzzSupport::text(data, size), "fuzz.txt");
    double last = 0;
    for (const ScriptCommand& command : parsed.commands) {
        // Times never go back, and every one is a number of seconds.
        if (!(command.time >= last))
            std::abort();
        last = command.time;
    }
    return 0;
}
