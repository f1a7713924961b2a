#pragma once

// The app's data folder in the browser: the page mounts it on the browser's
// persistent storage (IndexedDB) and fills it from there before the program
// starts (page/storage.js).
namespace WebStorage {

inline constexpr const char* dataDir = "/data";

// From now on every durable write (a file replaced, a folder's entries
// flushed) is followed by a copy of the data folder to the browser's storage,
// so that what the app counts as saved survives a reload or a closed tab.
void persistDurableWrites();

} // namespace WebStorage
