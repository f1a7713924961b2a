/*
 * Fills a prepared window template with the user's reading figures, a calendar of shaded days and
 * a list of books with their progress. Start paints the theme first and then runs the three fill
 * methods, which read the shared ReadingStatsFile and fall back to an empty record when there is
 * none. Calendar cells and book rows are clones of sample nodes, added without removing earlier
 * ones, so the fill methods are meant to run once per window. Painting has to come first: it
 * spares calendar cells by their template name, which the clones no longer carry.
 */
#include "screens/UIStats.h"

#include "core/BookManager.h"
#include "core/GameData.h"
#include "economy/CToolsUtil.h"
#include "economy/LocalSaveManager.h"
#include "economy/ReadingStatsFile.h"
#include "economy/ThemeManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/device/Clock.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Instantiate.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/ReaderTheme.h"

#include <algorithm>
#include <fmt/format.h>

VELNOR_COMPONENT(UIStats, inherits<UIWindow>(), field("stats_content", &UIStats::stats_content),
                 field("title", &UIStats::title), field("close_icon", &UIStats::close_icon),
                 field("calendar_grid", &UIStats::calendar_grid),
                 field("calendar_cell", &UIStats::calendar_cell), field("books_list", &UIStats::books_list),
                 field("book_sample", &UIStats::book_sample));

namespace {

// What the window paints for a theme, as 0xRRGGBB. Every text keeps at least
// 4.5:1 against the card it stands on.
struct StatsTheme {
    uint32_t background;
    uint32_t card;
    uint32_t text;
    uint32_t secondaryText;
    uint32_t accent;
    // A calendar day without reading, and the bar behind a book's progress.
    uint32_t empty;
    const char* closeSprite;
};

constexpr StatsTheme kWhite{0xF2F2F5, 0xFFFFFF, 0x111216, 0x5F6165, 0xC70A69, 0xE4E4EA, "cover_btn_back1"};
constexpr StatsTheme kYellow{0xF9F1DC, 0xFFF9EA, 0x1B1A17, 0x5C5850, 0xC70A69, 0xEADFC3, "cover_btn_back1"};
constexpr StatsTheme kBlack{0x15151D, 0x1F2129, 0xF1F1F3, 0xABAFB5, 0xF26AA8, 0x2E313B, "cover_btn_back3"};

const StatsTheme& currentTheme() {
    return pickForTheme(ThemeManager::getCurrentThemeColor(), kWhite, kYellow, kBlack);
}

Color rgb(uint32_t value) {
    return CToolsUtil::parseColorWithoutAlpha(value);
}

// An amount of 0 gives `from` and 1 gives `to`; the result is opaque.
Color mix(uint32_t from, uint32_t to, float amount) {
    const Color a = rgb(from), b = rgb(to);
    return {a.r + (b.r - a.r) * amount, a.g + (b.g - a.g) * amount, a.b + (b.b - a.b) * amount, 1};
}

// The calendar's shade for a day's reading: none, then four steps of the accent.
Color dayShade(const StatsTheme& theme, int64_t millis) {
    constexpr int64_t minute = 60'000;
    if (millis <= 0)
        return rgb(theme.empty);
    // The limits are exclusive, so exactly 15 minutes already takes the second step, and an hour
    // or more takes the full accent.
    const float amount = millis < 15 * minute   ? 0.3f
                         : millis < 30 * minute ? 0.55f
                         : millis < 60 * minute ? 0.8f
                                                : 1;
    return mix(theme.empty, theme.accent, amount);
}

// Days since 1970-01-01 count from a Thursday; Monday is 0.
int32_t weekdayFromMonday(ReadingStats::Day day) {
    // Day 0 gives 3, a Thursday. The remainder of a negative number is negative in C++, hence the
    // added 7: day -4 gives -1, then 6, a Sunday.
    return ((day + 3) % 7 + 7) % 7;
}

Text* textAt(Node* node, std::string_view path) {
    Node* found = node ? node->find(path) : nullptr;
    return found ? found->getComponent<Text>() : nullptr;
}

// A path that the template lacks, or a node there without a Text, is skipped silently.
void setText(Node* node, std::string_view path, std::string value) {
    if (Text* text = textAt(node, path))
        text->setText(std::move(value));
}

std::string daysText(int32_t days) {
    return days == 1 ? "1 day" : fmt::format("{} days", days);
}

// Puts a comma wherever the number of digits left is a multiple of three: 1234567 gets one before
// the 2 and one before the 5, giving 1,234,567. Expects zero or more, as a minus sign would be
// counted as a digit.
std::string grouped(int64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Paints every card, text and image of the window's own parts for the theme;
// the accent parts (progress fills, calendar days) are painted as they are filled.
void paint(Node* node, const StatsTheme& theme) {
    if (Text* text = node->getComponent<Text>()) {
        // The font decides the role: bold text takes the main colour and other text the secondary
        // one.
        const bool strong = text->font() == "sans-bold";
        text->setColor(rgb(strong ? theme.text : theme.secondaryText));
    }
    // The exceptions go by node name, so renaming a node in the template changes whether it is
    // painted here. Images without a sprite keep their own colour.
    if (Image* image = node->getComponent<Image>();
        image && image->sprite() && node->name() != "Fill" && node->name() != "calendar_cell" &&
        !node->name().starts_with("Shade") && node->name() != "Icon") {
        image->setColor(rgb(node->name() == "Bar" ? theme.empty : theme.card));
    }
    for (size_t i = 0; i < node->childCount(); ++i)
        paint(node->child(i), theme);
}

} // namespace

// Rounds down to whole minutes, with separate wording for a positive time under one minute. From
// an hour on, the full form writes 65 minutes as "1 h 05 min", while the short form shows tenths
// of an hour below ten hours and whole hours after that.
std::string UIStats::durationText(int64_t millis, Form form) {
    const int64_t minutes = millis / 60'000;
    if (minutes == 0)
        return millis <= 0 ? "0 min" : form == Form::Full ? "under a minute" : "<1 min";
    if (minutes < 60)
        return fmt::format("{} min", minutes);
    if (form == Form::Full)
        return fmt::format("{} h {:02} min", minutes / 60, minutes % 60);
    // The integer division by 6 counts full tenths of an hour, so the figure is cut and not
    // rounded: 90 minutes give 1.5 h, and 119 give 1.9 h, not 2.0 h. At 599 minutes it shows 9.9
    // h, and at 600 the next line takes over.
    if (minutes < 600)
        return fmt::format("{:.1f} h", double(minutes / 6) / 10);
    return fmt::format("{} h", minutes / 60);
}

std::string UIStats::wordsText(int64_t words) {
    return words == 1 ? "1 word" : grouped(words) + " words";
}

void UIStats::Start() {
    UIWindow::Start();
    paintTheme();
    fillFigures();
    fillCalendar();
    fillBooks();
}

void UIStats::paintTheme() {
    const StatsTheme& theme = currentTheme();
    if (Image* background = node()->getComponent<Image>())
        background->setColor(rgb(theme.background));
    if (Text* heading = title.get())
        heading->setColor(rgb(theme.text));
    if (Image* close = close_icon.get(); close && GameData::atlas1)
        close->setSprite(GameData::atlas1->getSprite(theme.closeSprite));
    if (Node* content = stats_content.get())
        paint(content, theme);
    if (Node* legend = calendar_grid ? calendar_grid->parent() : nullptr) {
        for (int step = 0; step < 5; ++step)
            if (Node* shade = legend->find("Shade" + std::to_string(step)))
                if (Image* image = shade->getComponent<Image>())
                    image->setColor(dayShade(theme, step == 0 ? 0 : int64_t{step} * 15 * 60'000 - 1));
    }
}

void UIStats::fillFigures() {
    // Static, so that the reference `stats` can bind to it and stay valid when there is no
    // statistics file.
    static const ReadingStats none;
    const ReadingStatsFile* file = ReadingStatsFile::instance();
    const ReadingStats& stats = file ? file->stats() : none;
    const ReadingStats::Day today = ReadingStats::dayOf(Clock::nowUnixMillis());
    Node* content = stats_content.get();
    const auto fill = [&](std::string_view card, const ReadingStats::Totals& totals) {
        setText(content, fmt::format("{}/Value", card), durationText(totals.millis, Form::Short));
        setText(content, fmt::format("{}/Detail", card), wordsText(totals.words));
    };
    fill("Periods/today", stats.onDay(today));
    // The week starts on Monday: on a Wednesday the range begins two days before today.
    fill("Periods/week", stats.between(today - weekdayFromMonday(today), today));
    fill("Periods/total", stats.allTime());

    const ReadingStats::Streaks streaks = stats.streaks(today);
    setText(content, "Habits/streak/Value", daysText(streaks.current));
    setText(content, "Habits/streak/Detail", "in a row");
    setText(content, "Habits/longest/Value", daysText(streaks.longest));
    setText(content, "Habits/longest/Detail", "best so far");
    // There may be no pace yet; the card then shows a dash, and the detail line says what is
    // needed for one.
    const std::optional<double> pace = stats.wordsPerMinute();
    setText(content, "Habits/pace/Value", pace ? fmt::format("{:.0f} wpm", *pace) : "–");
    setText(content, "Habits/pace/Detail", pace ? "words a minute" : "after 2 min read");
}

void UIStats::fillCalendar() {
    Node* grid = calendar_grid.get();
    Node* sample = calendar_cell.get();
    if (!grid || !sample) {
        Debug::LogError("UIStats: the template has no calendar_grid or calendar_cell");
        return;
    }
    static const ReadingStats none;
    const ReadingStatsFile* file = ReadingStatsFile::instance();
    const ReadingStats& stats = file ? file->stats() : none;
    const StatsTheme& theme = currentTheme();
    const ReadingStats::Day today = ReadingStats::dayOf(Clock::nowUnixMillis());
    // The last column is this week, Monday at the top; days still to come stay empty.
    const ReadingStats::Day firstMonday = today - weekdayFromMonday(today) - 7 * (calendarWeeks - 1);
    const Vec2 size = RectTransform::of(sample)->sizeDelta();
    // The pitch comes from the sample's width plus a gap of 12 and serves both directions, so the
    // sample is expected to be square.
    const float step = size.x + 12;
    // Offset 9 falls in column 1, row 2, the Wednesday of the second week; y is negative because
    // rows run downwards. On a Wednesday the loop leaves the last column with three cells.
    for (int32_t offset = 0; firstMonday + offset <= today; ++offset) {
        Node* cell = instantiate(sample, grid);
        cell->setName(ReadingStats::dateText(firstMonday + offset));
        RectTransform::of(cell)->setAnchoredPosition({float(offset / 7) * step, -float(offset % 7) * step});
        if (Image* image = cell->getComponent<Image>())
            image->setColor(dayShade(theme, stats.onDay(firstMonday + offset).millis));
        cell->setActive(true);
    }
}

void UIStats::fillBooks() {
    Node* list = books_list.get();
    Node* sample = book_sample.get();
    if (!list || !sample) {
        Debug::LogError("UIStats: the template has no books_list or book_sample");
        return;
    }
    static const ReadingStats none;
    const ReadingStatsFile* file = ReadingStatsFile::instance();
    const ReadingStats& stats = file ? file->stats() : none;
    const StatsTheme& theme = currentTheme();
    int rows = 0;
    for (const std::shared_ptr<Book>& book : BookManager::books) {
        const LocalSaveManager::Document* saved = LocalSaveManager::queryOneBook(book->id);
        // The default iterator only fills the place when the book has no saved document; the next
        // statement tests `saved` before it compares the iterator.
        const auto read = saved ? saved->find("read") : LocalSaveManager::Document::const_iterator{};
        // A missing "read" entry, or one that is not an array, counts as no chapters read.
        const int64_t chaptersRead =
            saved && read != saved->end() && read->is_array() ? int64_t(read->size()) : 0;
        const ReadingStats::Totals totals = stats.ofBook(book->id);
        // Either figure is enough for a row, so a book with reading time but no chapter read is
        // still listed.
        if (chaptersRead == 0 && totals.millis == 0)
            continue;
        Node* row = instantiate(sample, list);
        row->setName(fmt::format("book_{}", book->id));
        setText(row, "Title", book->name);
        // At least 1, because the progress below divides by it.
        const int64_t chapters = std::max<int64_t>(book->maxChapter, 1);
        // The count is capped as well: 12 chapters read of a book that now has 10 show as "10 of
        // 10".
        setText(row, "Detail",
                fmt::format("{} of {} chapters · {}", std::min(chaptersRead, chapters), chapters,
                            durationText(totals.millis, Form::Full)));
        if (Node* fill = row->find("Bar/Fill")) {
            const float done = std::clamp(float(chaptersRead) / float(chapters), 0.f, 1.f);
            // The fill is sized by its anchor as a share of the bar, so no width in units is
            // needed: 3 of 12 chapters put its right edge at 0.25.
            RectTransform::of(fill)->setAnchorMax({done, 1});
            if (Image* image = fill->getComponent<Image>())
                image->setColor(rgb(theme.accent));
            fill->setActive(done > 0);
        }
        row->setActive(true);
        ++rows;
    }
    // The placeholder reuses the book row without its bar and counts as one row, so that the
    // height below leaves room for it.
    if (rows == 0) {
        Node* row = instantiate(sample, list);
        row->setName("book_none");
        setText(row, "Title", "No reading yet");
        setText(row, "Detail", "Books you read show their progress here");
        if (Node* bar = row->find("Bar"))
            bar->setActive(false);
        row->setActive(true);
        rows = 1;
    }
    // The card's height does not follow from its rows by itself, so it is set here: a fixed 120
    // plus the rows, which for three rows of 80 makes 360. The minimum is set to the same value so
    // that the layout does not squeeze the list.
    if (LayoutElement* element = list->parent()->getComponent<LayoutElement>()) {
        const float rowHeight = RectTransform::of(sample)->sizeDelta().y;
        element->setPreferredHeight(120 + float(rows) * rowHeight);
        element->setMinHeight(120 + float(rows) * rowHeight);
    }
}
