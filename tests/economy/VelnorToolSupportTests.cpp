/*
 * Runs the built command-line tool as a child process and checks its exit status, standard output
 * and standard error. Expected values come from the app's own classes linked into the test, so the
 * tool and the app are held to the same stored format. runTool carries every call: it feeds input
 * from a file, collects both outputs in files and returns once the child has ended. The tests
 * cover storing and reading a save, refused input, damaged data folders and the time query.
 */
#include "economy/TimeUtil.h"
#include "engine/device/Clock.h"
#include "tests/economy/EconomyFixture.h"
#include "tests/economy/SntpResponder.h"

#include <ctime>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

struct ToolRun {
    // Stays -1 if the tool could not be started or was ended by a signal, so a crash never looks
    // like one of the tool's own exit codes.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built velnor-tool (no shell) with `input` on its standard input and
// the zone UTC+8.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& input = "") {
    const TempFolder folder;
    // Files in place of pipes let the parent simply wait: with pipes, a large input or output
    // could fill a buffer and block both sides.
    writeBytes(folder / "in", input);
    std::vector<std::string> argv = {VELNOR_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers refer into argv's strings, so they are collected only once argv is complete;
    // growing it later could move the strings. posix_spawn needs a null pointer at the end of the
    // list.
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    std::vector<std::string> environment = {"TZ=Etc/GMT-8"};
    for (char** variable = environ; *variable; ++variable) {
        // An inherited TZ is left out so that the child sees just the one set above.
        if (!std::string_view(*variable).starts_with("TZ=")) {
            environment.emplace_back(*variable);
        }
    }
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment) {
        environmentPointers.push_back(variable.data());
    }
    environmentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These run in the child before the tool starts and put the three files on descriptors 0, 1
    // and 2.
    posix_spawn_file_actions_addopen(&actions, 0, (folder / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    ToolRun run;
    pid_t pid = 0;
    // posix_spawn returns an error number, so 0 means the child was started.
    if (posix_spawn(&pid, VELNOR_TOOL, &actions, nullptr, pointers.data(), environmentPointers.data()) == 0) {
        int status = 0;
        // Waiting for the end comes before the output files are read, so they are complete by
        // then.
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readBytes(folder / "out");
    run.err = readBytes(folder / "err");
    return run;
}

TEST(VelnorToolSupportTest, SavePutStoresWhatTheAppReads) {
    const TempFolder data;
    // This subfolder does not exist yet; put has to create it.
    const std::string dataDir = (data / "fresh").string();
    const std::string document = R"({"setting":{"have_run":1},"userData":{"recharge":10}})";

    ASSERT_EQ(runTool({"save", "put", "--data-dir", dataDir}, document + "\n").status, 0);
    const ToolRun shown = runTool({"save", "show", "--data-dir", dataDir});
    // Uses the joined --data-dir=DIR form, while the calls above pass the folder as a separate
    // argument, so both spellings are covered.
    const ToolRun stored = runTool({"prefs", "get", "localSave", "--data-dir=" + dataDir});

    // The tool stores the app's serialised form of the document, not the bytes it was given, so
    // the expectation goes through the same parse and serialise.
    const std::string text = LocalSaveManager::serialise(LocalSaveManager::Document::parse(document));
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, text + "\n");
    ASSERT_EQ(stored.status, 0);
    // Comparing whole encrypted values works because the same text encrypts to the same value each
    // time; the encode check below relies on this too.
    EXPECT_EQ(stored.out, CToolsAes::AesEncrypt(text).value() + "\n");
    // Decrypting with OpenSSL checks the format independently of the app's own code.
    EXPECT_EQ(runOpenSsl(data, "-d", stored.out), text);

    // decode and encode turn the stored value into the text and back.
    const ToolRun decoded = runTool({"save", "decode"}, stored.out);
    EXPECT_EQ(decoded.out, text + "\n");
    EXPECT_EQ(runTool({"save", "encode"}, decoded.out).out, stored.out);
}

TEST(VelnorToolSupportTest, BadInputGivesAMessageAndStatusOne) {
    const TempFolder data;
    const std::string dataDir = data.path().string();
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string message;
    };
    // Status 1 stands for input or data that cannot be used, 2 for a wrong command line. "AAAA" is
    // valid Base64, so it gets past the first check and fails at decryption. The order matters for
    // show: it runs after the refused put on the same folder, and so also shows that nothing was
    // stored.
    const Case cases[] = {
        {{"save", "decode"}, "not Base64!", 1, "not valid Base64"},
        {{"save", "decode"}, "AAAA", 1, "does not decrypt"},
        {{"save", "decode"}, "", 1, "there is no stored value"},
        {{"save", "encode"}, "[1, 2]", 1, "not a JSON object"},
        {{"save", "put", "--data-dir", dataDir}, "{\"userData\":", 1, "not a JSON object"},
        {{"save", "show", "--data-dir", dataDir}, "", 1, "no save is stored"},
        {{"prefs", "get", "localSave", "--data-dir", dataDir}, "", 1, "no preference \"localSave\""},
        {{"save", "show"}, "", 2, "needs --data-dir DIR"},
        {{"save", "decode", "--data-dir", dataDir}, "", 2, "reads standard input"},
        {{"prefs", "get", "--data-dir", dataDir}, "", 2, "one KEY"},
        {{"ntp", "a", "b"}, "", 2, "at most one HOST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = runTool(c.arguments, c.input);
        EXPECT_EQ(run.status, c.status);
        // Messages go to standard error alone, so a caller that reads standard output never takes
        // one for data.
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
}

// Every file of a folder with its bytes, to see that nothing changed.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& folder) {
    // Keyed by name, so two snapshots compare equal whatever order the iterator lists the files
    // in. Subfolders are not walked.
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        contents[entry.path().filename().string()] = readBytes(entry.path());
    }
    return contents;
}

TEST(VelnorToolSupportTest, CommandsThatReadLeaveADamagedFolderAsItWas) {
    // Builds 100,000 opening levels, the value 1 and as many closing braces: 600,001 bytes of
    // well-formed JSON, so only the depth can be the reason for refusal.
    std::string deep;
    for (int i = 0; i < 100'000; ++i) {
        deep += R"({"a":)";
    }
    deep += "1" + std::string(100'000, '}');
    struct Case {
        const char* name;
        std::string preferences;
        std::vector<std::string> command;
        std::string message;
    };
    // Base64 contains no quotes or backslashes, so the encrypted text can be placed in the JSON
    // string without escaping.
    const std::string deepSave = R"({"localSave":")" + CToolsAes::AesEncrypt(deep).value() + R"("})";
    // The cases fail at successive stages of reading: the file's JSON, the type of the stored
    // value, its Base64, and the depth of the decrypted save.
    const Case cases[] = {
        {"save show on a damaged store",
         R"({"localSave":)",
         {"save", "show"},
         "is damaged (it is not valid JSON)"},
        {"prefs get on a damaged store",
         R"({"localSave":)",
         {"prefs", "get", "localSave"},
         "is damaged (it is not valid JSON)"},
        {"prefs get on a store of another shape",
         R"({"localSave":1})",
         {"prefs", "get", "localSave"},
         "is damaged (the value of \"localSave\" is not a string)"},
        {"save show on a save nested 100,000 deep",
         deepSave,
         {"save", "show"},
         "the decrypted save is not a JSON object nested at most 32 levels deep"},
        {"save show on a save that is not Base64",
         R"({"localSave":"AAA"})",
         {"save", "show"},
         "not valid Base64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder data;
        writeBytes(data / "preferences.json", c.preferences);
        // Taken after the damaged file is written and before the tool runs. The comparison at the
        // end thus catches a rewritten file as well as an added one.
        const auto before = contentsOf(data.path());
        std::vector<std::string> arguments = c.command;
        arguments.insert(arguments.end(), {"--data-dir", data.path().string()});

        const ToolRun run = runTool(arguments);

        // A stack overflow on the deep save would end the tool by a signal and show up here as -1.
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(contentsOf(data.path()), before);
    }
    // Writing a document nested that deep is refused, and the tool does not crash.
    const TempFolder data;
    const ToolRun put = runTool({"save", "put", "--data-dir", data.path().string()}, deep);
    EXPECT_EQ(put.status, 1);
    EXPECT_THAT(put.err, HasSubstr("nested at most 32 levels deep"));
    EXPECT_TRUE(contentsOf(data.path()).empty());
}

TEST(VelnorToolSupportTest, NtpPrintsTheLocalTimeAndWhereItCameFrom) {
    // Now to the whole second, and a quarter: a server's time is taken only near the device clock.
    const int64_t nowSeconds = std::time(nullptr);
    // The same zone that runTool gives the child, so that both format the moment alike.
    ASSERT_TRUE(Clock::setTimeZone("Etc/GMT-8"));
    const std::string local = TimeUtil::format(Clock::localTimeAt(nowSeconds * 1000 + 250));
    Clock::restoreTimeZone();
    // NTP counts seconds from 1900, which is 2,208,988,800 before the Unix epoch. The fraction is
    // in units of 1/2^32 second: 0x40000000 is a quarter, the 250 milliseconds added above.
    const SntpResponder server(SntpResponder::Reply::Time, static_cast<uint32_t>(nowSeconds + 2'208'988'800),
                               0x4000'0000u);

    const ToolRun network = runTool({"ntp", "127.0.0.1", "--port", std::to_string(server.port())});
    // Names under .invalid are reserved and never resolve, so the tool has to fall back. That
    // still counts as success, with status 0.
    const ToolRun fallback = runTool({"ntp", "no-such-host.invalid"});

    EXPECT_EQ(network.status, 0);
    EXPECT_EQ(network.out, local + " network\n");
    EXPECT_EQ(fallback.status, 0);
    // The fallback time is not known in advance, so only its shape and the source word are
    // checked.
    EXPECT_THAT(fallback.out,
                MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} fallback\n"));
}

} // namespace
