/*
 * Runs the built command line tool as a separate process and checks its exit status, its output
 * and its error text. runTool starts the program with both streams sent to files, waits for it and
 * reads them back. The tests then parse the printed JSON of a single catalogue or search the
 * problem lines of a whole asset check, using the shipped folders, small fixtures with planted
 * mistakes and oversized input. Status 0 stands for no problems, 1 for problems in the files and 2
 * for a wrong command line.
 */
#include "engine/res/ImageFile.h"
#include "engine/res/Resources.h"
#include "tests/core/LongBook.h"
#include "tests/engine/device/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; it is passed on so that the tool sees the same
// environment as the test.
extern char** environ;

namespace {

// The status stays -1 if the tool could not be started or was ended by a signal, so it can't be
// mistaken for an expected exit code.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built velnor-tool with these arguments (no shell), collecting its output.
ToolRun runTool(const std::vector<std::string>& arguments) {
    TempFolder folder;
    const std::string outFile = (folder / "out").string();
    const std::string errFile = (folder / "err").string();
    // By convention the first argument is the program itself.
    std::vector<std::string> argv = {VELNOR_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These point into the strings of argv, so argv must not change from here until the spawn.
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files are used for descriptors 1 and 2 because a pipe would fill up on large output and
    // block the tool while the test waits for it to end.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ToolRun run;
    // posix_spawn returns an error number rather than setting errno, and 0 means the process was
    // started.
    if (posix_spawn(&pid, VELNOR_TOOL, &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        // The files are complete only once the process has ended, so this comes before reading
        // them.
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readBytes(outFile);
    run.err = readBytes(errFile);
    return run;
}

// The asset folders as strings, ready to be passed as arguments.
std::vector<std::string> assetRoots() {
    std::vector<std::string> roots;
    for (const auto& root : Resources::rootsFromEnvironment())
        roots.push_back(root.string());
    return roots;
}

TEST(VelnorToolCatalogueTest, PrintsTheShippedCataloguesAsTheAppReadsThem) {
    // Needs at least one root, and the first one must hold the config folder.
    const std::string config = assetRoots().front() + "/config/";
    const ToolRun books = runTool({"catalogue", "books", config + "books.txt"});
    ASSERT_EQ(books.status, 0) << books.err;
    EXPECT_EQ(books.err, "");
    const auto bookRows = nlohmann::json::parse(books.out);
    // Stops the test before rows 0 and 1 are indexed.
    ASSERT_GE(bookRows.size(), 2u);
    EXPECT_EQ(bookRows[0]["id"], 1);
    EXPECT_EQ(bookRows[0]["coverName"], "cover/saltmere");
    EXPECT_EQ(bookRows[0]["categoryArr"], nlohmann::json({"Fantasy", "Mystery"}));
    EXPECT_EQ(bookRows[1]["coverName"], "cover/orchard");

    const ToolRun recharge = runTool({"catalogue", "recharge", config + "recharge.txt"});
    ASSERT_EQ(recharge.status, 0) << recharge.err;
    const auto packs = nlohmann::json::parse(recharge.out);
    ASSERT_EQ(packs.size(), 4u);
    // The whole object is compared, so an extra or renamed key fails as well.
    EXPECT_EQ(packs[0], nlohmann::json::parse(
                            R"({"id":101,"itemAmount":20,"itemId":"velnor.tickets.20","priceStr":"$0.99"})"));
    // Each larger pack gives more tickets for the money than the one before.
    double ticketsPerDollar = 0;
    // Starting from 0 lets the first pack pass: 20 tickets for $0.99 give about 20.2 per dollar,
    // which the second pack then has to beat. The comparison is strict, so an equal rate fails.
    for (const auto& pack : packs) {
        const std::string price = pack["priceStr"];
        // Checked before the first character is cut off, because std::stod would otherwise read a
        // price that has lost a digit.
        ASSERT_EQ(price.front(), '$') << price;
        const double value = pack["itemAmount"].get<double>() / std::stod(price.substr(1));
        EXPECT_GT(value, ticketsPerDollar) << pack;
        ticketsPerDollar = value;
    }

    // All roots go into one call, since the check looks at them together.
    std::vector<std::string> check = {"catalogue", "check"};
    for (const std::string& root : assetRoots())
        check.push_back(root);
    const ToolRun sound = runTool(check);
    EXPECT_EQ(sound.status, 0) << sound.out << sound.err;
}

TEST(VelnorToolCatalogueTest, BadFilesAreReportedLineByLine) {
    TempFolder folder;
    // The first row has all seven fields but an id that is no number, so it is kept with an error.
    // The second has two fields and is dropped, which leaves one row in the output.
    writeBytes(folder / "books.txt", "[books]\nabc\tT\tc\td\t1\tf\tA\n1\tshort\n[end]\n");
    const ToolRun books = runTool({"catalogue", "books", (folder / "books.txt").string()});
    EXPECT_EQ(books.status, 1);
    EXPECT_EQ(nlohmann::json::parse(books.out).size(), 1u) << "the readable row is still printed";
    EXPECT_NE(books.err.find("转换abc为int失败"), std::string::npos) << books.err;
    EXPECT_NE(books.err.find("row 2 skipped"), std::string::npos) << books.err;

    std::filesystem::create_directories(folder / "assets/config");
    std::filesystem::create_directories(folder / "assets/books/f");
    // Both rows share id 1. The first claims two chapters though only f_1 is written below, and
    // the second claims none.
    writeBytes(folder / "assets/config/books.txt",
               "[books]\n1\tOne\tnocover\td\t2\tf\tA\n1\tAgain\tnocover\td\t0\tf\tA\n[end]\n");
    writeBytes(folder / "assets/books/f/f_1.txt", "text");
    // Packs 101 and 102 share a product identifier, and 104 is left out of the list.
    writeBytes(
        folder / "assets/config/recharge.txt",
        "[items]\n101\ta\tb\tc\t1\tsku\t$1\n102\ta\tb\tc\t1\tsku\t$1\n103\ta\tb\tc\t1\tx\t$1\n[end]\n");
    const ToolRun check = runTool({"catalogue", "check", (folder / "assets").string()});
    EXPECT_EQ(check.status, 1);
    for (const char* problem :
         {"book 1 \"One\": chapter 2 is missing (books/f/f_2)\n",
          "book 1 \"One\": the cover cover/nocover is missing\n",
          "config/books: the id 1 is used by more than one book\n", "book 1 \"Again\": no chapters",
          "config/recharge: the product identifier \"sku\" is used by more than one pack\n",
          "config/recharge: the pack 104 that the shop offers is missing\n"})
        EXPECT_NE(check.out.find(problem), std::string::npos) << problem << "\nin:\n" << check.out;
    // f_1 exists, so the missing chapter must be named exactly rather than the whole book.
    EXPECT_EQ(check.out.find("chapter 1 is missing"), std::string::npos);
    EXPECT_EQ(check.err, "") << "the loader's own error lines are replaced by the problem lines";
}

TEST(VelnorToolCatalogueTest, CategoriesOutsideTheAppsListAreReportedWithTheirRowsLine) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "assets/config");
    // Blank lines and a row the reader skips sit between the rows, so the lines are the file's.
    writeBytes(folder / "assets/config/books.txt", "[books]\n\n"
                                                   "1\tOne\tc\td\t1\tf\tFantasy#NotACategory\n"
                                                   "2\tshort\n\n"
                                                   "3\tThree\tc\td\t1\tf\tMystery##Sci-Fi\n"
                                                   "4\tFour\tc\td\t1\tf\tfantasy\n[end]\n");
    const ToolRun check = runTool({"catalogue", "check", (folder / "assets").string()});
    EXPECT_EQ(check.status, 1);
    const std::string known = " is not one of Fantasy, Mystery, Romance, Drama, Sci-Fi, Adventure\n";
    for (const std::string& problem :
         {"config/books:3: book 1 \"One\": the category \"NotACategory\"" + known,
          "config/books:6: book 3 \"Three\": the category \"\"" + known,
          "config/books:7: book 4 \"Four\": the category \"fantasy\"" + known})
        EXPECT_NE(check.out.find(problem), std::string::npos) << problem << "\nin:\n" << check.out;
    // The list of known categories is printed without quotes, so a quoted name can only come from
    // a complaint about that category.
    for (const char* accepted : {"\"Fantasy\"", "\"Mystery\"", "\"Sci-Fi\""})
        EXPECT_EQ(check.out.find(accepted), std::string::npos) << accepted << "\nin:\n" << check.out;
}

// A failed assertion returns from this helper only; the test is marked as failed but goes on.
// ASSERT also requires the function to return void.
void writePicture(const std::filesystem::path& file, int width, int height) {
    std::filesystem::create_directories(file.parent_path());
    // Four bytes per pixel. The sizes are widened before multiplying so the product isn't computed
    // in int.
    const std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x80);
    ASSERT_TRUE(ImageFile::savePng(file, width, height, pixels).ok()) << file;
}

TEST(VelnorToolCatalogueTest, ChaptersOfImplausibleLengthAndCoversSmallerThanTheHallDrawsThemAreReported) {
    TempFolder folder;
    const auto assets = folder / "assets";
    // Every chapter starts with 5000 characters, well inside the limits. Chapters 1 to 5 of the
    // first book are replaced below, so this call has to come first; chapter 6 and the second book
    // stay plausible.
    writeLongBooks(assets,
                   {{.id = 1, .name = "Lengths", .folder = "lengths", .cover = "small", .chapters = 6},
                    {.id = 2, .name = "Sound", .folder = "sound", .cover = "fits", .chapters = 40}});
    // Values on both sides of each limit: 500 and 20000 are accepted, 499 and 20001 are not.
    const std::pair<int, std::string> chapters[] = {{1, std::string(499, 'a')},
                                                    {2, std::string(500, 'a')},
                                                    {3, std::string(20000, 'a')},
                                                    {4, std::string(20001, 'a')},
                                                    // Characters, not bytes: 998 bytes of UTF-8.
                                                    {5, [] {
                                                         std::string text;
                                                         // Counted in bytes this text would be above 500 and
                                                         // pass, so it shows which unit the check uses.
                                                         for (int i = 0; i < 499; ++i)
                                                             text += "\u00e9";
                                                         return text;
                                                     }()}};
    for (const auto& [chapter, text] : chapters)
        writeBytes(assets / "books/lengths" / ("lengths_" + std::to_string(chapter) + ".txt"), text);
    // The hall's detail sheet draws covers at 330 x 440, its rows at 315 x 420.
    writePicture(assets / "cover/small.png", 330, 439);
    // Exactly the size needed, so it must pass, while the other picture is one pixel too low.
    writePicture(assets / "cover/fits.png", 330, 440);

    // The shipped folders after the fixture give the hall's template and the price list.
    std::vector<std::string> check = {"catalogue", "check", assets.string()};
    // Placed after the fixture so that the fixture's own books.txt is the one being checked.
    for (const std::string& root : assetRoots())
        check.push_back(root);
    const ToolRun run = runTool(check);
    EXPECT_EQ(run.status, 1);
    const std::string expected =
        "book 1 \"Lengths\": chapter 1 has 499 characters, fewer than 500 (books/lengths/lengths_1)\n"
        "book 1 \"Lengths\": chapter 4 has 20001 characters, more than 20000 (books/lengths/lengths_4)\n"
        "book 1 \"Lengths\": chapter 5 has 499 characters, fewer than 500 (books/lengths/lengths_5)\n"
        "book 1 \"Lengths\": the cover cover/small is 330x439, smaller than the 330x440 the hall draws it "
        "at\n";
    // The whole output is compared, so a line about chapter 2, 3 or 6, the second book or the
    // shipped files would fail the test.
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

TEST(VelnorToolCatalogueTest, CheckStaysBoundedOnHostileCatalogues) {
    const std::string longRow = std::string(1'000'000, 'x');
    struct Case {
        const char* name;
        std::string books;
        std::string problem;
    };
    // Each text strains a different part: the chapter loop, the row quoted in an error, the number
    // quoted in an error and the decoding of the text. Quotes are cut to 300 bytes and followed by
    // the full length, so a row of 1000000 bytes still gives a short line.
    const Case cases[] = {
        {"a book of 2147483647 chapters", "[books]\n1\tOne\tnocover\td\t2147483647\tf\tA\n[end]\n",
         "book 1 \"One\": the chapter count 2147483647 is past the limit of 100000; its chapters and cover "
         "were not checked"},
        {"a row of a million characters", "[books]\n" + longRow + "\n[end]\n",
         "config/books: row 1 skipped, it has 1 of the 7 fields: \"" + longRow.substr(0, 300) +
             "... (1000000 bytes)"},
        {"a number field of a million digits",
         "[books]\n" + std::string(1'000'000, '7') + "\tOne\tc\td\t1\tf\tA\n[end]\n",
         "转换" + std::string(300, '7') + "... (1000000 bytes)为int失败"},
        {"bytes that are not UTF-8", "[books]\n1\tOne\xff\tnocover\td\t1\tf\tA\n[end]\n",
         "config/books: line 2 is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::filesystem::create_directories(folder / "assets/config");
        writeBytes(folder / "assets/config/books.txt", c.books);
        // The other packs the shop offers are missing here, so the output has further lines, and
        // the expected problem is searched for rather than compared with the whole.
        writeBytes(folder / "assets/config/recharge.txt", "[items]\n101\ta\tb\tc\t1\tsku\t$1\n[end]\n");

        const ToolRun check = runTool({"catalogue", "check", (folder / "assets").string()});

        EXPECT_EQ(check.status, 1);
        // Only the start of the output is shown on failure, since a broken limit could make it
        // millions of bytes long.
        EXPECT_NE(check.out.find(c.problem), std::string::npos) << check.out.substr(0, 2000);
        std::istringstream lines(check.out);
        // Checks every line, not just the expected one. A quote of 300 bytes plus the words around
        // it fits below 600.
        for (std::string line; std::getline(lines, line);)
            EXPECT_LT(line.size(), 600u) << "an error line quotes a few hundred characters at most";
    }
}

TEST(VelnorToolCatalogueTest, CommandLineMistakesGiveStatusTwo) {
    // Covers no arguments at all, an unknown command, a command without its subcommand,
    // subcommands without a path and an unknown subcommand.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{},
                                                                       {"nosuch"},
                                                                       {"catalogue"},
                                                                       {"catalogue", "books"},
                                                                       {"catalogue", "check"},
                                                                       {"catalogue", "list", "x"}}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
        EXPECT_NE(run.err.find("velnor-tool"), std::string::npos);
    }
    // The command line is correct here and only the file is missing, so this counts as a problem
    // with the input and not as a usage mistake.
    EXPECT_EQ(runTool({"catalogue", "books", "/nonexistent/books.txt"}).status, 1);
}

} // namespace
