#pragma once

#include <cstdint>

// Keys of the app's event bus (EventBus::instance()). Every event carries an
// argument array, empty for the events without arguments:
//
//   LOAD_PERCENT        [int32_t percentage]    start-up -> loading screen
//   LOAD_COMPLETE       []                      loading screen -> start-up
//   CHANGE_MONEY        []                      ledger, free-ticket timer -> windows showing the balance
//   CHANGE_FONT_SIZE    []                      reader preferences -> reader
//   CHANGE_THEME_COLOR  []                      reader preferences -> reader
//   UNLOCK_CHAPTER      [std::shared_ptr<Chapter>]  access rules -> chapter list, reader
//   UPDATE_TIMER        [int64_t seconds left]  free-ticket countdown -> hall
//   UPDATE_COVER        []                      closing reader -> hall
//   GET_NETWORK_TIME    [LocalDateTime]         network-time thread -> free-ticket timer
enum class MyEvent : int32_t {
    LOAD_PERCENT = 1,
    LOAD_COMPLETE = 2,
    CHANGE_MONEY = 3,
    CHANGE_FONT_SIZE = 4,
    CHANGE_THEME_COLOR = 5,
    UNLOCK_CHAPTER = 6,
    UPDATE_TIMER = 7,
    UPDATE_COVER = 8,
    GET_NETWORK_TIME = 9,
};

// 0 is no member: the save document stores 0 for a choice not made yet.
enum class FontSizeLevel : int32_t {
    SMALL = 1,
    MEDIUM = 2,
    LARGE = 3,
};

enum class ThemeColor : int32_t {
    WHITE = 1,
    YELLOW = 2,
    BLACK = 3,
};
