/*
 * Checks parseCommandLine from argument list to result: either an error text or a filled options
 * struct. Tables of cases cover rejected input and the store answers, while single calls cover the
 * accepted options, the usage text and the default data folder. No program is started, so the
 * tests need neither a display nor files.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// The fragment need only occur somewhere in the error, so the rest of the wording can change
// without breaking a case.
struct RejectedCase {
    std::vector<std::string> arguments;
    const char* messageFragment;
};

TEST(CommandLine, RejectsUnknownAndMalformedOptions) {
    // Several rows sit just past a limit: 16385 is one above the largest window side of 16384, and
    // 2592000 seconds is 30 days of 86400. Others are numbers with trailing text, such as "2x" and
    // "fail:7x", which must be refused whole rather than read up to the bad character.
    const RejectedCase cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"headless"}, "unknown option"},
        {{"--data-dir"}, "--data-dir needs a value DIR"},
        {{"--seconds", "-1"}, "non-negative number"},
        {{"--seconds", "2x"}, "got \"2x\""},
        {{"--seconds", "nan"}, "non-negative number"},
        {{"--seconds", "1e300"}, "at most 2592000 (30 days), got \"1e300\""},
        {{"--seconds", "inf"}, "non-negative number"},
        {{"--seconds", ""}, "non-negative number"},
        {{"--host-device-delay", "1e12"}, "at most 30 days"},
        {{"--window", "0x0"}, "--window needs a size"},
        {{"--window", "16385x960"}, "--window needs a size"},
        {{"--window", "99999999999x960"}, "--window needs a size"},
        {{"--test-clock", "-5"}, "--test-clock needs a time in Unix seconds"},
        {{"--test-clock", "1.5"}, "--test-clock needs a time in Unix seconds"},
        {{"--test-clock", "253402300800"}, "--test-clock needs a time in Unix seconds"},
        {{"--headless=yes"}, "takes no value"},
        {{"--window", "540"}, "--window needs a size such as 540x960, got \"540\""},
        {{"--window", "0x960"}, "--window needs a size"},
        {{"--window", "540x-9"}, "--window needs a size"},
        {{"--window", "540x960x2"}, "--window needs a size"},
        {{"--input"}, "--input needs a value FILE"},
        {{"--store", "maybe"}, "--store needs sheet, buy, cancel, fail:CODE or error, got \"maybe\""},
        {{"--store", "fail:"}, "--store needs"},
        {{"--store", "fail:7x"}, "--store needs"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseCommandLine(c.arguments);
        // ASSERT, because the next line dereferences the error; an accepted case therefore ends
        // the test, while a wrong message lets the other rows run.
        ASSERT_TRUE(parsed.error) << c.arguments[0];
        EXPECT_NE(parsed.error->find(c.messageFragment), std::string::npos) << *parsed.error;
    }
}

TEST(CommandLine, ReadsEveryOption) {
    // Covers both ways to give a value: "--assets=/tmp/a" in one argument, the others in two.
    const auto parsed = parseCommandLine(
        {"--headless", "--data-dir", "/tmp/d", "--assets=/tmp/a", "--seconds", "2.5", "--verbose", "--window",
         "1080x1920", "--input", "s.txt", "--screenshot", "last.png", "--realtime", "--scene", "TestScroll"});
    ASSERT_FALSE(parsed.error);
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_TRUE(parsed.options.verbose);
    EXPECT_EQ(parsed.options.dataDir, "/tmp/d");
    EXPECT_EQ(parsed.options.assetsDir, "/tmp/a");
    // 2.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(parsed.options.seconds, 2.5);
    EXPECT_EQ(parsed.options.windowWidth, 1080);
    EXPECT_EQ(parsed.options.windowHeight, 1920);
    EXPECT_EQ(parsed.options.inputScript, "s.txt");
    EXPECT_EQ(parsed.options.screenshot, "last.png");
    EXPECT_TRUE(parsed.options.realtime);
    EXPECT_EQ(parsed.options.scene, "TestScroll");
}

TEST(CommandLine, StoreAnswersDefaultToTheSheet) {
    using Answer = StoreMode::Answer;
    // No --store at all must equal an explicit "sheet".
    EXPECT_EQ(parseCommandLine({}).options.store, (StoreMode{Answer::Sheet, ""}));
    const std::pair<const char*, StoreMode> cases[] = {
        {"sheet", {Answer::Sheet, ""}}, {"buy", {Answer::Buy, ""}},      {"cancel", {Answer::Cancel, ""}},
        {"error", {Answer::Error, ""}}, {"fail:7", {Answer::Fail, "7"}}, {"fail:-1", {Answer::Fail, "-1"}},
    };
    // The failure code is kept as text, sign included: "fail:-1" gives Fail with "-1". The other
    // answers leave it empty.
    for (const auto& [text, mode] : cases) {
        const auto parsed = parseCommandLine({"--store", text});
        ASSERT_FALSE(parsed.error) << text;
        EXPECT_EQ(parsed.options.store, mode) << text;
    }
}

TEST(CommandLine, UsageNamesEveryOptionWithinATerminalsWidth) {
    EXPECT_TRUE(parseCommandLine({"--help"}).options.help);
    EXPECT_TRUE(parseCommandLine({"--version"}).options.version);
    // Each option is searched with two spaces before it, so a mention after a single space in
    // running text does not count.
    const std::string usage = usageText();
    for (const char* option :
         {"--help", "--version", "--headless", "--host-device-delay SECONDS|never", "--verbose"})
        EXPECT_NE(usage.find(std::string("  ") + option), std::string::npos) << option;
    // Walks the text line by line. Every line, the last included, must end in a newline, and its
    // length is counted in bytes without it: 100 passes, 101 fails.
    size_t start = 0;
    while (start < usage.size()) {
        const size_t end = usage.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 100u) << usage.substr(start, end - start);
        start = end + 1;
    }
}

TEST(CommandLine, DefaultDataDirFollowsXdg) {
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(parseCommandLine({}).options.dataDir, "/tmp/xdg/velnor");
    // With the variable gone, just the last path component is checked; the folders above it are
    // left open.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir().filename(), "velnor");
}

} // namespace
