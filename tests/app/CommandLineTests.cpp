#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct RejectedCase {
    std::vector<std::string> arguments;
    const char* messageFragment;
};

TEST(CommandLine, RejectsUnknownAndMalformedOptions) {
    const RejectedCase cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"headless"}, "unknown option"},
        {{"--data-dir"}, "--data-dir needs a value DIR"},
        {{"--seconds", "-1"}, "non-negative number"},
        {{"--seconds", "2x"}, "got \"2x\""},
        {{"--seconds", "nan"}, "non-negative number"},
        {{"--headless=yes"}, "takes no value"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseCommandLine(c.arguments);
        ASSERT_TRUE(parsed.error) << c.arguments[0];
        EXPECT_NE(parsed.error->find(c.messageFragment), std::string::npos) << *parsed.error;
    }
}

TEST(CommandLine, ReadsEveryOption) {
    const auto parsed = parseCommandLine(
        {"--headless", "--data-dir", "/tmp/d", "--assets=/tmp/a", "--seconds", "2.5", "--verbose"});
    ASSERT_FALSE(parsed.error);
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_TRUE(parsed.options.verbose);
    EXPECT_EQ(parsed.options.dataDir, "/tmp/d");
    EXPECT_EQ(parsed.options.assetsDir, "/tmp/a");
    EXPECT_EQ(parsed.options.seconds, 2.5);
}

TEST(CommandLine, DefaultDataDirFollowsXdg) {
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(parseCommandLine({}).options.dataDir, "/tmp/xdg/velnor");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir().filename(), "velnor");
}

} // namespace
