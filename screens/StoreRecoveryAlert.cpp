/*
 * Builds the message about damaged progress from what the store reports, and shows it as an alert
 * when there is such a report.
 */
#include "screens/StoreRecoveryAlert.h"

#include "ui/framework/UIAlert.h"

#include <fmt/format.h>

namespace StoreRecoveryAlert {

std::string message(const Preferences::Recovery& recovery) {
    const std::string started =
        recovery.fromPrevious
            ? "Your saved progress could not be read; it was restored from the copy kept before your last "
              "change, so that change may be missing."
            : "Your saved progress could not be read, nor the copy kept before your last change; the app "
              "starts afresh.";
    // Chosen apart from the first sentence: keeping the file aside can fail whichever start was
    // made.
    const std::string kept =
        recovery.keptAs ? fmt::format("The unreadable file was kept as {}.", recovery.keptAs->string())
                        : std::string("The unreadable file could not be kept aside.");
    return started + " " + kept;
}

void showOnce() {
    Preferences* store = Preferences::instance();
    if (!store) {
        return;
    }
    // Without a store or a pending recovery, no alert is shown.
    if (const std::optional<Preferences::Recovery> recovery = store->takeRecovery()) {
        UIAlert::ShowAlert(message(*recovery));
    }
}

} // namespace StoreRecoveryAlert
