/*
 * Forwards to a single registry that lives as long as the program, so a handler stays registered
 * until it is removed with an equal one.
 */
#pragma once

#include "ui/framework/EvtDispatcherLite.h"

// The one shared registry of window-event handlers.
class EvtDispatcher {
public:
    static inline EvtDispatcherLite m_GeneralEvtDispatcherLite;

    static void Register(EvtType type, EvtDispatcherLite::Handler handler) {
        m_GeneralEvtDispatcherLite.Register(type, std::move(handler));
    }
    static void Remove(EvtType type, const EvtDispatcherLite::Handler& handler) {
        m_GeneralEvtDispatcherLite.Remove(type, handler);
    }
};
