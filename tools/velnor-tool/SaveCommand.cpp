/*
 * Reads, writes and converts the app's encrypted save. show and put work on the preference store
 * in a data folder, while decode and encode turn standard input into standard output without a
 * store. Stored values pass through decrypt, and documents to be shown, stored or encoded through
 * parseDocument; both print their own reason on failure, so callers just return 1.
 */
#include "economy/CToolsAes.h"
#include "economy/LocalSaveManager.h"
#include "tools/velnor-tool/DataFolder.h"
#include "tools/velnor-tool/Subcommand.h"

#include <cstdio>
#include <fmt/format.h>

extern const Subcommand saveSubcommand;

namespace {

using Document = LocalSaveManager::Document;

// Always returns 1, so a command can print its message and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "velnor-tool: %s\n", message.c_str());
    return 1;
}

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// The save document text of a stored value, or no value after printing why.
std::optional<std::string> decrypt(const std::string& stored) {
    const AesDecryption decrypted = CToolsAes::decrypt(stored);
    // The two failures with their own message return at once. Empty goes on to the test of the
    // text below, which prints that nothing is stored.
    switch (decrypted.failure) {
    case AesDecryptFailure::Empty:
        break;
    case AesDecryptFailure::NotBase64:
        fail("the stored value is not valid Base64");
        return std::nullopt;
    case AesDecryptFailure::NotDecryptable:
        fail("the stored value does not decrypt to text with this build's key and IV");
        return std::nullopt;
    }
    if (!decrypted.text) {
        fail("there is no stored value");
    }
    return decrypted.text;
}

// A save document from text, or no value after printing why.
std::optional<Document> parseDocument(const std::string& text, const std::string& what) {
    std::optional<Document> document = LocalSaveManager::parse(text);
    if (!document) {
        fail(fmt::format("{} is not a JSON object nested at most {} levels deep", what,
                         LocalSaveManager::maxNesting));
    }
    return document;
}

int show(const std::filesystem::path& dataDir) {
    const std::optional<Preferences> preferences = inspectAppPreferences(dataDir);
    if (!preferences) {
        return 1;
    }
    // Told apart from a value that does not decrypt, so a folder without a save gets its own
    // message.
    if (!preferences->hasKey(LocalSaveManager::saveKey)) {
        return fail("no save is stored in " + preferences->file().string());
    }
    const std::optional<std::string> text = decrypt(preferences->getString(LocalSaveManager::saveKey));
    if (!text) {
        return 1;
    }
    const std::optional<Document> document = parseDocument(*text, "the decrypted save");
    if (!document) {
        return 1;
    }
    // Prints the parsed document written out again, so the layout is that of serialise and not
    // necessarily that of the stored text. decode prints the decrypted text unchanged.
    printLine(LocalSaveManager::serialise(*document));
    return 0;
}

// Stores the document as every write of the app does.
int put(const std::filesystem::path& dataDir) {
    // The input is read and parsed before the folder is touched, so a bad document creates and
    // changes nothing.
    const std::optional<Document> document = parseDocument(readStandardInput(), "the standard input");
    if (!document) {
        return 1;
    }
    std::error_code error;
    // A folder that already exists is not an error. The error code form is used so that a failure
    // becomes a message instead of an exception.
    std::filesystem::create_directories(dataDir, error);
    if (error) {
        return fail("cannot create " + dataDir.string() + ": " + error.message());
    }
    // Opened for writing, unlike in show, so a damaged store is moved aside here. This comes after
    // the folder is made because the store lies in it.
    std::optional<Preferences> preferences = openAppPreferences(dataDir);
    if (!preferences) {
        return 1;
    }
    const std::optional<std::string> stored = CToolsAes::AesEncrypt(LocalSaveManager::serialise(*document));
    if (!stored) {
        return fail("the document could not be encrypted");
    }
    // The write can fail after everything before it succeeded, so its status decides the exit
    // status.
    const DeviceStatus written = preferences->setString(LocalSaveManager::saveKey, *stored);
    if (!written.ok()) {
        return fail(written.error().message);
    }
    return 0;
}

// The decrypted text is not parsed, so text that is not a valid document can still be looked at.
int decode() {
    const std::optional<std::string> text = decrypt(readStandardInput());
    if (!text) {
        return 1;
    }
    printLine(*text);
    return 0;
}

int encode() {
    const std::string text = readStandardInput();
    // The parsed document is used only as a test. What is encrypted is the input as given, less
    // one line end, whereas put encrypts the serialised form.
    if (!parseDocument(text, "the standard input")) {
        return 1;
    }
    const std::optional<std::string> stored = CToolsAes::AesEncrypt(text);
    if (!stored) {
        return fail("the text could not be encrypted");
    }
    printLine(*stored);
    return 0;
}

int run(const Arguments& arguments) {
    const DataFolderArguments taken = takeDataFolder(arguments);
    if (taken.error) {
        return usageError(saveSubcommand, *taken.error);
    }
    // Any other number of arguments gives an empty command, which matches none of the four words
    // and ends in the usage error below.
    const std::string command = taken.rest.size() == 1 ? taken.rest[0] : "";
    const bool needsFolder = command == "show" || command == "put";
    if (command != "show" && command != "put" && command != "decode" && command != "encode") {
        return usageError(saveSubcommand, "save needs one of show, put, decode, encode");
    }
    // Wrong in both directions: show and put without a folder, and decode and encode with one.
    if (needsFolder != taken.dataDir.has_value()) {
        return usageError(saveSubcommand, needsFolder
                                              ? "save " + command + " needs --data-dir DIR"
                                              : "save " + command + " reads standard input, not a folder");
    }
    if (command == "show") {
        return show(*taken.dataDir);
    }
    if (command == "put") {
        return put(*taken.dataDir);
    }
    // Only decode and encode can get this far.
    return command == "decode" ? decode() : encode();
}

} // namespace

extern const Subcommand saveSubcommand = {
    "save",
    "save show --data-dir DIR\n"
    "save put --data-dir DIR < DOCUMENT.json\n"
    "save decode < STORED_VALUE\n"
    "save encode < DOCUMENT.json",
    &run,
};
