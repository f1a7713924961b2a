#pragma once

#include "engine/device/Preferences.h"

#include <string>

// Tells the user, once, that the stored progress could not be read: what the
// store started from and where the unreadable file was kept.
namespace StoreRecoveryAlert {

std::string message(const Preferences::Recovery& recovery);
// Shows the alert when the app's store recovered from damage at start-up and
// has not said so yet.
void showOnce();

} // namespace StoreRecoveryAlert
