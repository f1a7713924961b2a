// The catalogue readers: the book list and the price list, whose numbers go
// through str2int, and the section reader under them.
#include "core/BookManager.h"
#include "core/CTools.h"
#include "fuzz/FuzzSupport.h"
#include "platform/PayManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    const std::string_view text = FuzzSupport::text(data, size);
    (void)BookManager::readBooks(text, "fuzz/books");
    (void)PayManager::readShopItems(text, "fuzz/recharge");
    if (const auto rows = CTools::getStrLineArrEx2(text, std::nullopt, "[end]"))
        for (const CTools::Row& row : *rows)
            for (const std::string& field : row) {
                (void)CTools::str2int(field);
                (void)CTools::splitStr(field, "#", true);
            }
    (void)CTools::str2int(text);
    (void)CTools::excerpt(text, size % 17);
    return 0;
}
