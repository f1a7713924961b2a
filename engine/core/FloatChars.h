#pragma once

#include <charconv>

// std::from_chars for float and double. Emscripten's C++ library (the web
// build) has it for integers only; there a number is read by strtodFromChars.
std::from_chars_result floatFromChars(const char* first, const char* last, double& value);
std::from_chars_result floatFromChars(const char* first, const char* last, float& value);

// A number read with strtod in the C locale, taking and refusing what
// std::from_chars does: no leading blanks or '+', no hexadecimal, values out of
// range reported as result_out_of_range. Built everywhere, so that the desktop
// tests hold it to std::from_chars.
std::from_chars_result strtodFromChars(const char* first, const char* last, double& value);
std::from_chars_result strtodFromChars(const char* first, const char* last, float& value);
