#pragma once

#include "engine/core/Object.h"
#include "ui/framework/UIWindow.h"

class Image;
class Node;
class Text;

// The reading statistics, opened from the hall's side menu: minutes and words
// read today, this week and in all, the current and longest streaks and the
// measured pace, a calendar of the last twelve weeks shaded by the minutes read
// each day, and each book's progress as a bar. In the reader's colour theme.
// Built from the statistics as they stand when it opens.
class UIStats : public UIWindow {
public:
    static constexpr int calendarWeeks = 12;

    Ref<Node> stats_content;
    Ref<Text> title;
    Ref<Image> close_icon;
    // Kept hidden; copied once for each day of the calendar.
    Ref<Node> calendar_grid;
    Ref<Node> calendar_cell;
    Ref<Node> books_list;
    // Kept hidden; copied once per book with any progress.
    Ref<Node> book_sample;

    // A reading time: "45 min", "1 h 05 min", "under a minute" for a little
    // reading, "0 min" for none; the short form, for the large figures, gives
    // "<1 min" and hours as "2.5 h" and "34 h".
    enum class Form { Full, Short };
    static std::string durationText(int64_t millis, Form form);
    // "1,234 words".
    static std::string wordsText(int64_t words);

protected:
    void Start() override;

private:
    void fillFigures();
    void fillCalendar();
    void fillBooks();
    void paintTheme();
};
