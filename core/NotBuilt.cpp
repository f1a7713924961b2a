/*
 * Writes one prefixed log line and returns, so callers simply continue.
 */
#include "core/NotBuilt.h"

#include "engine/core/Log.h"

#include <string>

void NotBuilt::log(std::string_view what) {
    Debug::Log("not built yet: " + std::string(what));
}
