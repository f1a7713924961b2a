/*
 * Holds one change of the ticket counters and the save document open until commit(), which the
 * destructor calls if nobody did. Nested changes share s_depth: just the outermost copies the
 * document, and when its batch fails it puts document and counters back before announcing the
 * balance.
 */
#include "economy/MoneyChange.h"

#include "core/MyEvent.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"

#include <utility>

MoneyChange::MoneyChange(Tell tell)
    : m_document(s_depth == 0 ? LocalSaveManager::document() : LocalSaveManager::Document())
    , m_counters{UserData::recharge, UserData::takeFreeTicket, UserData::consumeTicket}
    , m_tell(tell)
    , m_outermost(s_depth == 0) {
    ++s_depth;
}

MoneyChange::~MoneyChange() {
    (void)commit();
}

bool MoneyChange::commit() {
    // A later call, such as the destructor's, finds the change closed and answers true.
    if (!std::exchange(m_open, false))
        return true;
    --s_depth;
    if (m_batch.commit() || !m_outermost)
        return true;
    LocalSaveManager::restoreDocument(std::move(m_document));
    UserData::recharge = m_counters[0];
    UserData::takeFreeTicket = m_counters[1];
    UserData::consumeTicket = m_counters[2];
    Debug::LogError("MoneyChange: the change could not be saved; tickets and unlocks are as stored");
    EventBus::instance().send(MyEvent::CHANGE_MONEY);
    if (m_tell == Tell::Yes && !std::exchange(s_told, true) && onRefused)
        onRefused();
    return false;
}
