#pragma once

#include <string>

// How the desktop host's sandbox store answers a purchase: with its purchase
// sheet (the user chooses), or at once as if the user had bought, cancelled,
// or the store had failed with a billing code or an error.
struct StoreMode {
    enum class Answer { Sheet, Buy, Cancel, Fail, Error };

    Answer answer = Answer::Sheet;
    // The billing code that Fail answers with.
    std::string failCode;

    bool operator==(const StoreMode&) const = default;
};
