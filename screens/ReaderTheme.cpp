/*
 * Holds the fixed colours and sprite names of the three reader themes and hands out the set that
 * matches a theme. of() picks it through pickForTheme, so an unknown theme gets black, while
 * name() turns the same value into text. The sets are constants, so the calls need no order.
 */
#include "screens/ReaderTheme.h"

namespace {

// Values match ReaderTheme's fields by position alone. Neighbouring fields often share a type, so
// two swapped colours still compile and paint the wrong part.
constexpr ReaderTheme kWhite{0xFFFFFF,
                             0xFFFFFF,
                             0xE8E8E8,
                             0x000000,
                             0x000000,
                             "cover_btn_back1",
                             "chapter_img_zhezhao3",
                             "read_btn_chapter2",
                             "read_btn_ms2",
                             "read_btn_fnt2",
                             "read_btn_listen2",
                             "read_btn_autoscroll2",
                             0x5F6165,
                             0xC70A69,
                             0xFCE9A4,
                             0x6B6E73};
// Differs from white in five values: both backgrounds, the mask sprite, the listen highlight and
// the footer.
constexpr ReaderTheme kYellow{0xF9F1DC,
                              0xF9F1DC,
                              0xE8E8E8,
                              0x000000,
                              0x000000,
                              "cover_btn_back1",
                              "chapter_img_zhezhao2",
                              "read_btn_chapter2",
                              "read_btn_ms2",
                              "read_btn_fnt2",
                              "read_btn_listen2",
                              "read_btn_autoscroll2",
                              0x5F6165,
                              0xC70A69,
                              0xF2D27A,
                              0x68625A};
constexpr ReaderTheme kBlack{0x15151D,
                             0x20242A,
                             0x000000,
                             0xCED0D1,
                             0xFFFFFF,
                             "cover_btn_back3",
                             "chapter_img_zhezhao",
                             "read_btn_chapter",
                             "read_btn_ms",
                             "read_btn_fnt",
                             "read_btn_listen",
                             "read_btn_autoscroll",
                             0x989996,
                             0xF26AA8,
                             0x2E4A70,
                             0x8E9094};

} // namespace

// The reference is to one of the constants above, so a caller may keep it.
const ReaderTheme& ReaderTheme::of(ThemeColor theme) {
    return pickForTheme(theme, kWhite, kYellow, kBlack);
}

std::string ReaderTheme::name(ThemeColor theme) {
    switch (theme) {
    case ThemeColor::WHITE:
        return "WHITE";
    case ThemeColor::YELLOW:
        return "YELLOW";
    case ThemeColor::BLACK:
        return "BLACK";
    }
    // Reached only by a value outside the three cases, as from a cast number: 7 gives "7".
    return std::to_string(static_cast<int32_t>(theme));
}
