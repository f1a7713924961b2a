#pragma once

#include "platform/AttributionSdk.h"

#include <cstdint>
#include <string>

// The app's analytics events: one operation per event, each sending its
// parameters, as decimal or plain text, through the attribution SDK. Events
// that report a "before" value are sent before the change they report. Main
// thread only.
class AppflyerManager {
public:
    // Gives the SDK the installation identifier as its customer user id; the
    // native bridge calls it once the identifier is known.
    static void Init();
    static void SendEvent(const std::string& eventName, const AttributionParameters& dic);

    static void FirstRun();
    static void EnterGame();
    // Before the purchase is credited: the pack's tickets and price text, and
    // the balance and counters as they are.
    static void BuyTicket(int32_t buyAmount, const std::string& priceStr);
    // BuyTicket's parameters as they are now, for an event sent once the
    // credit has been stored.
    static AttributionParameters buyTicketParameters(int32_t buyAmount, const std::string& priceStr);
    static void ReadBook(int32_t bookId, int32_t chapterId);
    static void ExitBook(int32_t bookId, int32_t chapterId);
    // Before the unlock, with the balance as it is.
    static void UnlockChapter(int32_t bookId, int32_t chapterId);
    // UnlockChapter's parameters as they are now, for an event sent once the unlock has been stored.
    static AttributionParameters unlockChapterParameters(int32_t bookId, int32_t chapterId);
    static void OpenAutoUnlock(int32_t bookId);
    static void CloseAutoUnlock(int32_t bookId);
    static void ReadLast(int32_t bookId);
    static void ChangeTheme(int32_t theme);
    static void ChangeFontSize(int32_t sizeLevel);
    static void ChooseChapter(int32_t bookId, int32_t chapterId);
    static void FirstReadChapter(int32_t bookId, int32_t chapterId);
};
