/*
 * Holds one process-wide engine pointer, atomic and not owned, null until set.
 */
#include "platform/SpeechEngine.h"

#include <atomic>

namespace {

std::atomic<SpeechEngine*> s_current = nullptr;

} // namespace

SpeechEngine* SpeechEngine::instance() {
    return s_current.load();
}

void SpeechEngine::setCurrent(SpeechEngine* engine) {
    s_current.store(engine);
}
