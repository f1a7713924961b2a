/*
 * Runs the app as a separate headless process on input scripts, then checks the JSON node trees,
 * screenshots and save it leaves behind. A test may first seed the data folder through the save
 * tool; `velnor` then plays a script, and the helpers pick nodes out of the dumped trees by the
 * end of their paths. The runs of one test share one folder, so a second script starts from the
 * save the first one left, which is how reopening is tested. Exit statuses are asserted before the
 * output is read, since the trees mean nothing after a failed run. The whole set runs at two
 * window sizes with the same expected numbers.
 */
#include "tests/engine/device/TempFolder.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// POSIX leaves this declaration to the program; it is passed on so that the child inherits the
// test's environment.
extern char** environ;

namespace {

using Json = nlohmann::json;

// Runs a program in the folder with standard input from `input` (or
// nothing) and standard output into `output`; its exit status.
int run(const TempFolder& folder, std::vector<std::string> arguments, const std::string& input,
        const std::string& output) {
    // The pointers refer to the strings in `arguments`, which is taken by value, so they are
    // writable and live until the child has been spawned.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    // With no input file the child reads end-of-file at once instead of the test runner's own
    // standard input.
    const std::string in = input.empty() ? "/dev/null" : (folder / input).string();
    const std::string out = (folder / output).string();
    // Truncated on each run, so stderrText() shows the latest process only, be it the app or the
    // save tool.
    const std::string errors = (folder / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in the order they are added: the three streams are opened
    // first, and the change of folder comes last.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With the folder as working directory, files the program writes under relative names land
    // where tree() and the screenshot checks look for them.
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    pid_t pid = 0;
    // Unlike posix_spawnp this does not search PATH, so the first argument has to be a path to the
    // program.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // Released before the result is looked at, so the early return below does not leak it.
    posix_spawn_file_actions_destroy(&actions);
    // No child exists in this case, so there is nothing to wait for.
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit status is 0 to 255, so -1 cannot be mistaken for one; it also stands for a child
    // ended by a signal, which makes a crash fail the callers' checks for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The parameter is the window size as the app's command line takes it, such as "540x960".
// GoogleTest builds a new fixture for each test and size, so saves do not carry over between them,
// while several runs inside one test do share the data folder.
class ReaderScriptTest : public ::testing::TestWithParam<const char*> {
protected:
    // Plays one example script to its end and gives the app's exit status. The data folder is the
    // one the save tool is pointed at, so putSave() has to come before this and save() after it.
    int velnor(const char* script, const char* store = "sheet") {
        return run(folder,
                   {VELNOR_BINARY, "--headless", "--window", GetParam(), "--store", store, "--data-dir",
                    (folder / "data").string(), "--input", std::string(VELNOR_EXAMPLES) + "/" + script},
                   "", "stdout.txt");
    }
    // Starts the data folder with this save document.
    void putSave(const std::string& document) {
        writeBytes(folder / "doc.json", document);
        // ASSERT_EQ returns from the function it stands in, so it compiles only in a void one;
        // saveDocument() returns a value and uses EXPECT_EQ for that reason.
        ASSERT_EQ(run(folder, {VELNOR_TOOL, "save", "put", "--data-dir", (folder / "data").string()},
                      "doc.json", "put.txt"),
                  0)
            << stderrText();
    }
    // Starts the save tool anew on every call, so the result is the state at that moment. Keep a
    // copy to compare across two app runs.
    Json saveDocument() {
        EXPECT_EQ(run(folder, {VELNOR_TOOL, "save", "show", "--data-dir", (folder / "data").string()}, "",
                      "save.json"),
                  0);
        // The last argument turns exceptions off: malformed text gives a discarded value instead
        // of throwing.
        return Json::parse(readBytes(folder / "save.json"), nullptr, false);
    }
    // The first book's part of the save.
    Json save() { return saveDocument()["bookData"][0]; }
    Json tree(const char* file) { return Json::parse(readBytes(folder / file), nullptr, false); }
    // The text of the active node whose path ends with `suffix`.
    static std::string textOf(const Json& tree, const std::string& suffix) {
        for (const auto& node : tree["nodes"]) {
            const std::string path = node["path"];
            if (node["active"] == true && path.ends_with(suffix))
                return node.value("text", "");
        }
        return "<none>";
    }
    // The scroll offset: how far the content's top is above the text area's.
    static double offsetIn(const Json& tree) {
        // Inactive nodes count here too, and a later match replaces an earlier one. With the view
        // at y 200 and the content at y -32050 the result is 200 + 32050 = 32250; y grows
        // downwards, so scrolling on makes it larger.
        double content = 0, view = 0;
        for (const auto& node : tree["nodes"]) {
            const std::string path = node["path"];
            if (path.ends_with("UIRead/scroll_view"))
                view = node["rect"]["y"];
            if (path.ends_with("Viewport/scroll_content"))
                content = node["rect"]["y"];
        }
        return view - content;
    }
    std::string stderrText() const { return readBytes(folder / "stderr.txt"); }

    TempFolder folder;
};

// Returns copies, so the result stays valid when the tree passed in was a temporary. No match
// gives an empty vector, which is why callers assert the size before they index.
std::vector<Json> nodesOf(const Json& tree, const std::string& suffix) {
    std::vector<Json> nodes;
    for (const auto& node : tree["nodes"]) {
        const std::string path = node["path"];
        if (node["active"] == true && path.ends_with(suffix))
            nodes.push_back(node);
    }
    return nodes;
}

// The active `part` ("title", "content") of every chapter row the reader has laid out.
std::vector<Json> rowPartsOf(const Json& tree, const std::string& part) {
    std::vector<Json> nodes;
    // The leading slash makes the part a whole name: "/title" does not fit
    // "TitleBar/chapter_title". The second condition keeps only nodes inside the reader's chapter
    // rows.
    for (const Json& node : nodesOf(tree, "/" + part))
        if (const std::string path = node["path"]; path.find("scroll_content/chapter_") != std::string::npos)
            nodes.push_back(node);
    return nodes;
}

// Two sessions over one data folder: the first reads, restyles the text and leaves, the second
// only has to come back to the same place.
TEST_P(ReaderScriptTest, ReadsIntoChapterFourChangesThemeAndSizeAndReopensWhereItWasLeft) {
    ASSERT_EQ(velnor("reader.txt"), 0) << stderrText();
    const Json preview = tree("reader-chapter4.json");
    EXPECT_EQ(textOf(preview, "UIRead/TitleBar/chapter_title"), "Chapter 4");
    // The same number is expected at both window sizes, so the rectangles in the tree do not scale
    // with the window's pixels.
    EXPECT_DOUBLE_EQ(offsetIn(preview), 32250);
    const Json yellow = tree("reader-yellow.json");
    // Without this flag the loop would pass unnoticed when no row was found.
    bool sawRow = false;
    for (const auto& node : rowPartsOf(yellow, "content")) {
        EXPECT_EQ(node["color"], "#000000");
        EXPECT_EQ(node["fontSize"], 57);
        sawRow = true;
    }
    EXPECT_TRUE(sawRow);
    // Only presence and size are checked, not the picture itself; file_size throws for a missing
    // file, which GoogleTest reports as a failure.
    for (const char* shot : {"reader-black.png", "reader-white.png", "reader-yellow.png"})
        EXPECT_TRUE(std::filesystem::file_size(folder / shot) > 0) << shot;

    // The large size keeps the line at the top, near the end of chapter 3 below
    // which chapter 4's preview shows, so the offset grows with the text above it.
    const Json book = save();
    // The saved place follows the line at the top of the view, so it can name chapter 3 while the
    // title bar already says chapter 4.
    EXPECT_EQ(book["readPlace"]["chapter"], 3);
    EXPECT_GT(book["readPos"], 32250);
    // Taken from the save rather than fixed, because the larger text moves the chapters; the hall
    // and the reopened reader must both agree with it.
    const int readChapter = book["readChapter"];
    // Chapter 4 has only been shown as a preview, so it is neither read nor unlocked.
    EXPECT_EQ(book["read"], (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(book.contains("unlock"));
    EXPECT_EQ(textOf(tree("hall.json"), "cover_sample/chapter"),
              "Chapter " + std::to_string(readChapter) + " of 12");

    // Rows far from the text have estimated heights, so the offset is the
    // session's own; the place is what reopens, and it stays.
    ASSERT_EQ(velnor("reader-reopen.txt"), 0) << stderrText();
    const Json reopened = tree("reader-reopened.json");
    // Runs the save tool again after the second session and compares the whole place with the copy
    // from the first.
    EXPECT_EQ(save()["readPlace"], book["readPlace"]);
    EXPECT_EQ(textOf(reopened, "UIRead/TitleBar/chapter_title"), "Chapter " + std::to_string(readChapter));
}

TEST_P(ReaderScriptTest, WithAutoUnlockOnScrollingIntoChapterFourUnlocksIt) {
    // Ten tickets cover chapter 4's price of 4, and the book's own switch lets the reader spend
    // them without the dialog.
    putSave(R"({"userData": {"recharge": 10}, "bookData": [{"bookId": 1, "autoUnlock": 1}]})");
    ASSERT_EQ(velnor("reader.txt"), 0) << stderrText();
    // 10 - 4 = 6.
    EXPECT_EQ(textOf(tree("reader-chapter4.json"), "UIRead/TitleBar/btn_money/money_text"), "6");
    const Json book = save();
    // The array must match as a whole, so an extra or repeated chapter fails as well.
    EXPECT_EQ(book["unlock"], std::vector<int>{4});
}

// The active nodes whose path ends with `suffix`, in tree order.

// Page by page from the top with auto-unlock on and 10 tickets: the title
// always names the last chapter whose heading has come into the text, chapter
// 4 is bought on the page where its heading comes in, and reopening names the
// chapter from the first frame, at the saved offset.
TEST_P(ReaderScriptTest, PagingUnlocksChapterFourAsItsHeadingComesIntoTheText) {
    putSave(R"({"userData": {"recharge": 10}, "bookData": [{"bookId": 1, "autoUnlock": 1}]})");
    ASSERT_EQ(velnor("reader-pages.txt"), 0) << stderrText();
    // Zero means not bought yet; pages count from 1.
    int boughtOn = 0;
    for (int page = 1; page <= 30; ++page) {
        SCOPED_TRACE(page);
        // Page numbers are padded to two digits, so page 3 is "page-03.json".
        const Json shown = tree(fmt::format("page-{:02}.json", page).c_str());
        // The view's edges are collected in a pass of their own, since the headings below are
        // compared with the bottom edge.
        double viewTop = 0, viewBottom = 0;
        std::string lastHeading = "<none>";
        for (const auto& node : shown["nodes"]) {
            const std::string path = node["path"];
            if (path.ends_with("UIRead/scroll_view")) {
                viewTop = node["rect"]["y"];
                viewBottom = viewTop + node["rect"]["height"].get<double>();
            }
        }
        // Rows come in tree order, so the last one that qualifies is the furthest chapter in the
        // text. With a view from 200 to 1700, headings at -500 and 1600 both count and the second
        // wins; one at 1900 is still below the view.
        for (const auto& node : rowPartsOf(shown, "title"))
            if (node["rect"]["y"].get<double>() <= viewBottom)
                lastHeading = node["text"];
        // Also proves the view was found, as both edges would otherwise still be 0.
        EXPECT_GT(viewBottom, viewTop);
        EXPECT_EQ(textOf(shown, "UIRead/TitleBar/chapter_title"), lastHeading);
        const std::string balance = textOf(shown, "UIRead/TitleBar/btn_money/money_text");
        // Records only the first page that shows the lower balance.
        if (boughtOn == 0 && balance == "6")
            boughtOn = page;
        // Until then the balance has to be exactly 10, so a partial or early charge fails on the
        // page where it shows.
        if (boughtOn == 0) {
            EXPECT_EQ(balance, "10");
        }
    }
    // Rules out both no purchase at all (0) and one on the first page, so that the page before it,
    // read next, exists.
    ASSERT_GT(boughtOn, 1);
    EXPECT_EQ(
        textOf(tree(fmt::format("page-{:02}.json", boughtOn - 1).c_str()), "UIRead/TitleBar/chapter_title"),
        "Chapter 3");
    EXPECT_EQ(textOf(tree(fmt::format("page-{:02}.json", boughtOn).c_str()), "UIRead/TitleBar/chapter_title"),
              "Chapter 4");

    // Read before the app starts again, so that the reopened session can be held against what was
    // saved.
    const Json book = save();
    ASSERT_EQ(velnor("reader-first-frame.txt"), 0) << stderrText();
    const Json first = tree("first-frame.json");
    EXPECT_EQ(textOf(first, "UIRead/TitleBar/chapter_title"),
              "Chapter " + std::to_string(book["readChapter"].get<int>()));
    EXPECT_EQ(save()["readPlace"], book["readPlace"]);
}

// The dialog's price: "4 tickets" after one ticket picture that lies
// within the price's line.
void expectPriceWithInlineTicket(const Json& tree) {
    // The suffix ends at "Price", so the ticket node below it is not counted here. A failed ASSERT
    // leaves this helper only; the calling test goes on.
    const auto price = nodesOf(tree, "UIUnlock/Panel/Price");
    ASSERT_EQ(price.size(), 1u);
    const std::string text = price[0]["text"];
    // The ">" is part of the check: the price follows directly on the markup, with no space or
    // other text between.
    EXPECT_TRUE(text.ends_with(">4 tickets")) << text;
    const auto pictures = nodesOf(tree, "UIUnlock/Panel/Price/ticket");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]["image"]["sprite"], "hall_ticket");
    const Json& line = price[0]["rect"];
    const Json& picture = pictures[0]["rect"];
    // The picture may not start left of the line or stick out above or below it; its right edge is
    // not checked.
    EXPECT_GE(double(picture["x"]), double(line["x"]));
    EXPECT_GE(double(picture["y"]), double(line["y"]));
    EXPECT_LE(double(picture["y"]) + double(picture["height"]), double(line["y"]) + double(line["height"]));
}

// On 10 tickets: the list in the reader's first second, a jump to chapter 3,
// chapter 4 unlocked from its row through the dialog, the previous-chapters
// alert from chapter 6, and the list in the other two themes.
TEST_P(ReaderScriptTest, TheChapterListJumpsAndUnlocksThroughTheDialog) {
    // Auto-unlock is not set here, so chapter 4 has to be bought through the dialog.
    putSave(R"({"userData": {"recharge": 10}})");
    ASSERT_EQ(velnor("chapters.txt"), 0) << stderrText();

    const Json first = tree("chapters-list.json");
    EXPECT_GE(nodesOf(first, "chapter_scroll_content/select_chapter_sample").size(), 6u);
    // The background is active on the current row alone, so counting active ones finds the
    // highlight.
    const auto highlighted = nodesOf(first, "chapter_scroll_content/select_chapter_sample/background");
    ASSERT_EQ(highlighted.size(), 1u) << "the chapter on screen is the current row";
    EXPECT_EQ(textOf(first, "UIChapter/Sheet/Head/btn_money/money_text"), "10");

    const Json jumped = tree("chapters-jumped.json");
    EXPECT_EQ(textOf(jumped, "UIRead/TitleBar/chapter_title"), "Chapter 3");
    const auto third = nodesOf(jumped, "scroll_content/chapter_3");
    ASSERT_EQ(third.size(), 1u);
    const auto view = nodesOf(jumped, "UIRead/scroll_view");
    ASSERT_EQ(view.size(), 1u);
    // One unit of tolerance allows for rounding in the scroll position.
    EXPECT_NEAR(double(third[0]["rect"]["y"]), double(view[0]["rect"]["y"]), 1) << "chapter 3 at the top";

    const Json dialog = tree("chapters-dialog.json");
    expectPriceWithInlineTicket(dialog);
    EXPECT_EQ(textOf(dialog, "UIUnlock/Panel/Balance/balance_text"), "10");

    const Json unlocked = tree("chapters-unlocked.json");
    EXPECT_TRUE(nodesOf(unlocked, "UIUnlock").empty());
    EXPECT_EQ(textOf(unlocked, "UIChapter/Sheet/Head/btn_money/money_text"), "6");
    EXPECT_EQ(textOf(unlocked, "UIRead/TitleBar/btn_money/money_text"), "6");
    // Chapter 4 is the one row with the open mark.
    EXPECT_EQ(nodesOf(unlocked, "select_chapter_sample/btn_unlock/unlock_icon").size(), 1u);
    const size_t chapters = nodesOf(unlocked, "chapter_scroll_content/select_chapter_sample").size();
    // Chapters 1 to 3 carry neither mark and chapter 4 the open one, so the rest are locked: 12
    // rows would give 8. The count is unsigned, so fewer than 4 rows would wrap to a huge number
    // and fail.
    EXPECT_EQ(nodesOf(unlocked, "select_chapter_sample/btn_unlock/lock_icon").size(), chapters - 4);

    const Json previous = tree("chapters-previous-alert.json");
    EXPECT_EQ(textOf(previous, "UIAlert/Panel/Message"), "Please unlock the previous chapters first");
    // The alert comes instead of the dialog, not on top of it.
    EXPECT_TRUE(nodesOf(previous, "UIUnlock").empty());
    const Json fourth = tree("chapters-reader-chapter4.json");
    EXPECT_EQ(textOf(fourth, "UIRead/TitleBar/chapter_title"), "Chapter 4");
    // The row must be there first, or the check that it has no unlock group would hold for a
    // chapter not laid out.
    EXPECT_EQ(nodesOf(fourth, "scroll_content/chapter_4").size(), 1u);
    EXPECT_TRUE(nodesOf(fourth, "scroll_content/chapter_4/unlock_group").empty())
        << "chapter 4 is whole in the reader";

    for (const auto& [file, colour] : {std::pair{"chapters-list-white.json", "#FFFFFF"},
                                       std::pair{"chapters-list-yellow.json", "#F9F1DC"}}) {
        const auto sheet = nodesOf(tree(file), "UIChapter/Sheet");
        ASSERT_EQ(sheet.size(), 1u) << file;
        EXPECT_EQ(sheet[0]["image"]["color"], colour) << file;
    }
    for (const char* shot : {"chapters-list-black.png", "chapters-dialog-black.png", "chapters-unlocked.png",
                             "chapters-list-white.png", "chapters-dialog-white.png",
                             "chapters-list-yellow.png", "chapters-dialog-yellow.png"})
        EXPECT_TRUE(std::filesystem::file_size(folder / shot) > 0) << shot;
    const Json book = save();
    // The refused attempt on chapter 6 has left no trace in the save.
    EXPECT_EQ(book["unlock"], std::vector<int>{4});
}

// On 3 tickets the dialog's unlock raises the not-enough-tickets alert:
// Cancel keeps the dialog, OK asks for the shop and closes it.
TEST_P(ReaderScriptTest, ShortOfTicketsTheDialogOffersTheShop) {
    // One ticket short of the price of 4.
    putSave(R"({"userData": {"recharge": 3}})");
    ASSERT_EQ(velnor("chapters-short.txt"), 0) << stderrText();
    EXPECT_EQ(textOf(tree("short-alert.json"), "UIAlert/Panel/Message"),
              "You have not enough tickets, buy tickets now?");
    const Json cancelled = tree("short-cancelled.json");
    EXPECT_TRUE(nodesOf(cancelled, "UIAlert").empty());
    EXPECT_EQ(nodesOf(cancelled, "UIUnlock").size(), 1u);
    const Json shop = tree("short-shop.json");
    EXPECT_TRUE(nodesOf(shop, "UIUnlock").empty());
    EXPECT_TRUE(nodesOf(shop, "UIAlert").empty());
    EXPECT_FALSE(nodesOf(shop, "UIShop").empty()) << stderrText();
    // Opening the shop neither spends nor adds tickets.
    EXPECT_EQ(textOf(shop, "UIChapter/Sheet/Head/btn_money/money_text"), "3");
    EXPECT_FALSE(save().contains("unlock"));
}

// On 3 tickets the dialog's shop offer buys the 20-ticket pack from a store
// that says yes at once; the reward counts the list's balance up, and chapter
// 4 then unlocks through its lock mark and the dialog.
TEST_P(ReaderScriptTest, ShortOfTicketsBuysFromTheDialogAndThenUnlocks) {
    putSave(R"({"userData": {"recharge": 3}})");
    // The second argument replaces the default store mode, so the purchase is answered without a
    // store sheet.
    ASSERT_EQ(velnor("unlock-buy.txt", "buy"), 0) << stderrText();
    const std::string listBalance = "UIChapter/Sheet/Head/btn_money/money_text";
    expectPriceWithInlineTicket(tree("unlock-buy-dialog.json"));
    EXPECT_EQ(textOf(tree("unlock-buy-alert.json"), "UIAlert/Panel/Message"),
              "You have not enough tickets, buy tickets now?");

    const Json shop = tree("unlock-buy-shop.json");
    EXPECT_TRUE(nodesOf(shop, "UIUnlock").empty());
    EXPECT_TRUE(nodesOf(shop, "UIAlert").empty());
    EXPECT_EQ(nodesOf(shop, "UIShop/Sheet/Packs/item1").size(), 1u);
    EXPECT_EQ(textOf(shop, listBalance), "3");
    EXPECT_EQ(textOf(tree("unlock-buy-success.json"), "UIAlert/Panel/Message"), "Purchase successfully!");

    size_t flying = 0;
    const Json midway = tree("unlock-buy-flying.json");
    // Counts by name alone, wherever the nodes hang and whether active or not; each comparison
    // adds 0 or 1.
    for (const auto& node : midway["nodes"])
        flying += node["name"] == "flyTemp";
    EXPECT_EQ(flying, 10u);
    // The credit is on disk once the success is confirmed; the count-up then
    // runs on the dialog's opener, the list, from before the credit.
    const Json counting = tree("unlock-buy-counting.json");
    // Neither the old balance nor the new one: the list must be caught midway, while the reader's
    // title bar already shows 3 + 20 = 23.
    EXPECT_NE(textOf(counting, listBalance), "3");
    EXPECT_NE(textOf(counting, listBalance), "23");
    EXPECT_EQ(textOf(counting, "UIRead/TitleBar/btn_money/money_text"), "23");

    const Json rewarded = tree("unlock-buy-rewarded.json");
    EXPECT_TRUE(nodesOf(rewarded, "UIAlert").empty());
    EXPECT_EQ(textOf(rewarded, listBalance), "23") << "the shop counts up the opener's balance";
    EXPECT_EQ(textOf(rewarded, "UIRead/TitleBar/btn_money/money_text"), "23");

    const Json again = tree("unlock-buy-dialog-again.json");
    EXPECT_TRUE(nodesOf(again, "UIShop").empty());
    EXPECT_EQ(textOf(again, "UIUnlock/Panel/Balance/balance_text"), "23");

    const Json unlocked = tree("unlock-buy-unlocked.json");
    EXPECT_TRUE(nodesOf(unlocked, "UIUnlock").empty());
    EXPECT_TRUE(nodesOf(unlocked, "UIAlert").empty());
    // 23 - 4 = 19, in the list and in the reader alike.
    EXPECT_EQ(textOf(unlocked, listBalance), "19");
    EXPECT_EQ(textOf(unlocked, "UIRead/TitleBar/btn_money/money_text"), "19");
    const Json fourth = tree("unlock-buy-chapter4.json");
    EXPECT_EQ(textOf(fourth, "UIRead/TitleBar/chapter_title"), "Chapter 4");
    EXPECT_EQ(nodesOf(fourth, "scroll_content/chapter_4").size(), 1u);
    EXPECT_TRUE(nodesOf(fourth, "scroll_content/chapter_4/unlock_group").empty())
        << "chapter 4 is whole in the reader";
    for (const char* shot : {"unlock-buy-dialog.png", "unlock-buy-alert.png", "unlock-buy-shop.png",
                             "unlock-buy-success.png", "unlock-buy-flying.png", "unlock-buy-rewarded.png",
                             "unlock-buy-unlocked.png", "unlock-buy-chapter4.png"})
        EXPECT_TRUE(std::filesystem::file_size(folder / shot) > 0) << shot;

    const Json document = saveDocument();
    EXPECT_EQ(document["bookData"][0]["unlock"], std::vector<int>{4});
    const Json& user = document["userData"];
    // The balance is a sum of separate counters, and a counter missing from the save counts as 0.
    // With no free tickets taken, 23 + 0 - 4 gives 19.
    EXPECT_EQ(user["recharge"].get<int>() + user.value("takeFreeTicket", 0) - user.value("consumeTicket", 0),
              19)
        << user.dump();
    // Spending goes into its own counter, so this one keeps the full 3 + 20 after the unlock.
    EXPECT_EQ(user["recharge"], 23) << user.dump();
    // One entry for the one purchase, so the pack was credited a single time.
    ASSERT_EQ(user["creditedOrders"].size(), 1u) << user.dump();
    const Json host = Json::parse(readBytes(folder / "data" / "host-state.json"), nullptr, false);
    EXPECT_FALSE(host.contains("orders")) << "the order was consumed: " << host.dump();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReaderScriptTest, ::testing::Values("540x960", "1080x1920"),
                         [](const auto& info) {
                             // Test names allow no characters such as "-" and must be unique. The
                             // first character tells the sizes apart: "540x960" gives Small,
                             // anything not starting with 5 gives Large, so a third size needs a
                             // new rule here.
                             return std::string(info.param[0] == '5' ? "Small" : "Large");
                         });

} // namespace
