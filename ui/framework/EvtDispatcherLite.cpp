/*
 * Keeps window-event handlers in one list per event type and edits those lists in place.
 */
#include "ui/framework/EvtDispatcherLite.h"

#include <algorithm>

void EvtDispatcherLite::Register(EvtType type, Handler handler) {
    m_handlers[static_cast<int32_t>(type)].push_back(std::move(handler));
}

void EvtDispatcherLite::Remove(EvtType type, const Handler& handler) {
    const auto list = m_handlers.find(static_cast<int32_t>(type));
    if (list == m_handlers.end())
        return;
    // Erasing a single entry leaves a handler that was registered twice still registered once.
    if (const auto entry = std::find(list->second.begin(), list->second.end(), handler);
        entry != list->second.end())
        list->second.erase(entry);
}

// The pointer leads into the registry itself, so later Register and Remove calls change the list
// it shows.
const std::vector<EvtDispatcherLite::Handler>* EvtDispatcherLite::handlers(EvtType type) const {
    const auto list = m_handlers.find(static_cast<int32_t>(type));
    return list == m_handlers.end() ? nullptr : &list->second;
}
