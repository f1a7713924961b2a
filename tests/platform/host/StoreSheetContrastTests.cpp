#include "engine/core/Engine.h"
#include "engine/device/Screen.h"
#include "engine/res/Resources.h"
#include "platform/host/StoreSheet.h"
#include "tests/screens/Contrast.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The store's sheet is drawn by the host in code, in the store's own light
// look: each of its texts against its panel, with the app's floors.
TEST(StoreSheetContrast, EveryTextOfTheSheetStandsOutFromItsPanel) {
    Screen::setSize(1080, 1920);
    Engine engine;
    Resources::setRoots(Resources::rootsFromEnvironment());
    const StoreSheet sheet({"velnor.tickets.70", "70 tickets", "$2.99"}, {}, {});
    engine.tick(1.0 / 30);
    std::vector<Measured> measured;
    measureWindow(sheet.root(), measured, HiddenParts::Skipped);
    EXPECT_GE(measured.size(), 7u);
    std::string table;
    checkContrast(measured, "", table);
    if (std::getenv("VELNOR_CONTRAST_TABLE"))
        std::fputs(table.c_str(), stdout);
}

} // namespace
