// The save loader, from the preference store's file to the counters the hall
// shows: the first byte says whether the rest is the stored value itself or
// the decrypted document (which is then stored as the app would store it).
#include "economy/CToolsAes.h"
#include "economy/LocalSaveManager.h"
#include "economy/UserData.h"
#include "engine/device/Preferences.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    FuzzSupport::quietLog();
    FuzzSupport::clearScratch();
    const std::string_view rest = FuzzSupport::text(data + 1, size - 1);
    std::optional<std::string> stored;
    if (data[0] & 1)
        stored = CToolsAes::AesEncrypt(rest);
    else
        stored = std::string(rest);
    if (!stored)
        return 0;
    const std::filesystem::path file = FuzzSupport::scratchFolder() / "preferences.json";
    nlohmann::json values = {{std::string(LocalSaveManager::saveKey), *stored}};
    FuzzSupport::writePlain(file, values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));

    DeviceResult<Preferences> store = Preferences::open(file);
    if (!store.ok())
        std::abort();
    Preferences::setCurrent(&store.value());
    LocalSaveManager::loadLocalSave();
    UserData::Init();
    (void)UserData::getTicket();
    (void)LocalSaveManager::getLastTakeFreeTicketTime();
    (void)LocalSaveManager::getThemeColor();
    (void)LocalSaveManager::getFontSizeLevel();
    for (int32_t book = 0; book < 4; ++book) {
        (void)LocalSaveManager::getBookIntValue(book, "readPos", 0);
        (void)LocalSaveManager::checkBookIntArrContainValue(book, "unlock", 4);
    }
    // Writes into whatever the document holds, then a reload of what was written.
    (void)UserData::addConsume(4);
    LocalSaveManager::saveBookIntArrValue(1, "read", 2);
    LocalSaveManager::saveBookIntValue(1, "readPos", 120);
    const LocalSaveManager::Document written = LocalSaveManager::document();
    LocalSaveManager::loadLocalSave();
    if (LocalSaveManager::document() != written)
        std::abort();
    Preferences::setCurrent(nullptr);
    return 0;
}
