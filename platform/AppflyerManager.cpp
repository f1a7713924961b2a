/*
 * Turns game moments such as a purchase, a chapter unlock or a theme change into named events with
 * text parameters, and hands them to the attribution SDK. Each event method builds its parameter
 * list and passes it to SendEvent, which logs the event and forwards it when an SDK instance
 * exists. Nothing is kept here between calls: identity, device data and ticket counters are read
 * from the other modules at the moment of the call, so when a caller reports an event decides
 * which values it carries.
 */
#include "platform/AppflyerManager.h"

#include "core/IGlobal.h"
#include "core/PhoneInfo.h"
#include "economy/LocalSaveManager.h"
#include "economy/UserData.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

namespace {

// Parameter values are text, so numbers pass through here; int64_t also takes the int32_t ids
// without loss.
std::string number(int64_t value) {
    return std::to_string(value);
}

// "first_run" and "enter_game" carry the same parameters.
AttributionParameters installationParameters() {
    // A missing uuid is still sent, as an empty string, whereas apk_sign is left out altogether
    // when there is no device record.
    AttributionParameters parameters{{"uuid", IGlobal::uuid.value_or("")}};
    if (PhoneInfo::phoneInfoData) {
        parameters.emplace_back("apk_sign", PhoneInfo::phoneInfoData->keySign);
    }
    return parameters;
}

AttributionParameters bookAndChapter(int32_t bookId, int32_t chapterId) {
    return {{"book_id", number(bookId)}, {"chapter_id", number(chapterId)}};
}

} // namespace

void AppflyerManager::Init() {
    Debug::Log("AppflyerManager.Init");
    // The uuid is read once, here, so it must be set before this call or the SDK is given an empty
    // id.
    if (AttributionSdk* sdk = AttributionSdk::instance()) {
        sdk->setCustomerUserId(IGlobal::uuid.value_or(""));
    }
}

void AppflyerManager::SendEvent(const std::string& eventName, const AttributionParameters& dic) {
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default one would
    // throw. This affects the logged text alone, as the SDK receives dic itself.
    const std::string data =
        attributionParametersJson(dic).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    Debug::LogWarning(fmt::format("上报AF事件{},data={}", eventName, data));
    // Without an SDK the line above is all there is of the event.
    if (AttributionSdk* sdk = AttributionSdk::instance()) {
        sdk->sendEvent(eventName, dic);
    }
}

void AppflyerManager::FirstRun() {
    SendEvent("first_run", installationParameters());
}

void AppflyerManager::EnterGame() {
    SendEvent("enter_game", installationParameters());
}

void AppflyerManager::BuyTicket(int32_t buyAmount, const std::string& priceStr) {
    SendEvent("buy_ticket", buyTicketParameters(buyAmount, priceStr));
}

// The counters are read during the call, so the "before" values hold only if this runs ahead of
// crediting the purchase.
AttributionParameters AppflyerManager::buyTicketParameters(int32_t buyAmount, const std::string& priceStr) {
    return {
        {"af_revenue", priceStr},
        {"buy_ticket_amount", number(buyAmount)},
        {"total_ticket_before", number(UserData::getTicket())},
        {"recharge_before", number(LocalSaveManager::getIntUserData("recharge", 0))},
        {"free_ticket_before", number(LocalSaveManager::getIntUserData("takeFreeTicket", 0))},
        {"consume_ticket_before", number(LocalSaveManager::getIntUserData("consumeTicket", 0))},
    };
}

void AppflyerManager::ReadBook(int32_t bookId, int32_t chapterId) {
    SendEvent("read_book", bookAndChapter(bookId, chapterId));
}

void AppflyerManager::ExitBook(int32_t bookId, int32_t chapterId) {
    SendEvent("exit_book", bookAndChapter(bookId, chapterId));
}

void AppflyerManager::UnlockChapter(int32_t bookId, int32_t chapterId) {
    SendEvent("unlock_chapter", unlockChapterParameters(bookId, chapterId));
}

AttributionParameters AppflyerManager::unlockChapterParameters(int32_t bookId, int32_t chapterId) {
    AttributionParameters parameters = bookAndChapter(bookId, chapterId);
    // Must be read before the unlock spends tickets: with 10 held and 4 spent, a later call would
    // report 6.
    parameters.emplace_back("ticket_before", number(UserData::getTicket()));
    return parameters;
}

void AppflyerManager::OpenAutoUnlock(int32_t bookId) {
    SendEvent("open_auto_unlock",
              {{"book_id", number(bookId)}, {"ticket_before", number(UserData::getTicket())}});
}

void AppflyerManager::CloseAutoUnlock(int32_t bookId) {
    SendEvent("close_auto_unlock", {{"book_id", number(bookId)}});
}

void AppflyerManager::ReadLast(int32_t bookId) {
    SendEvent("read_last", {{"book_id", number(bookId)}});
}

void AppflyerManager::ChangeTheme(int32_t theme) {
    SendEvent("change_theme", {{"theme_color", number(theme)}});
}

void AppflyerManager::ChangeFontSize(int32_t sizeLevel) {
    SendEvent("change_font_size", {{"font_size_level", number(sizeLevel)}});
}

void AppflyerManager::ChooseChapter(int32_t bookId, int32_t chapterId) {
    SendEvent("choose_chapter", bookAndChapter(bookId, chapterId));
}

void AppflyerManager::FirstReadChapter(int32_t bookId, int32_t chapterId) {
    SendEvent("first_read_chapter", bookAndChapter(bookId, chapterId));
}
