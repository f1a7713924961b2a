/*
 * Reads floating-point numbers with the results of std::from_chars, on libraries that lack it for
 * these types as well. One pair of functions chooses the standard reader at compile time where it
 * exists, the other goes through strtod in every build. A failed read leaves value unchanged.
 */
#include "engine/core/FloatChars.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// Whether this C++ library reads floating-point numbers with std::from_chars.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
constexpr bool kStandard = true;
#else
constexpr bool kStandard = false;
#endif

template <typename Number>
std::from_chars_result parse(const char* first, const char* last, Number& value) {
    // strtod would skip leading white space and accept a plus sign; std::from_chars rejects both.
    if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
        return {first, std::errc::invalid_argument};
    // std::from_chars reads "0x1" as 0 followed by "x1"; strtod would read it as hexadecimal.
    std::string text(first, last);
    if (const size_t x = text.find_first_of("xX"); x != std::string::npos)
        text.resize(x);
    // strtod follows the decimal separator of the locale: with a comma, "1.5" would end after the
    // 1. uselocale changes the calling thread only.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t previous = uselocale(cLocale);
    // strtod leaves errno alone on success, so an old ERANGE would look like a new one.
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    const bool outOfRange = errno == ERANGE;
    uselocale(previous);
    if (end == text.c_str())
        return {first, std::errc::invalid_argument};
    // Maps the end in the copy back to the caller's range: "2.5kg" stops at first + 3.
    const char* stop = first + (end - text.c_str());
    const auto narrowed = static_cast<Number>(parsed);
    // For a float, 1e-60 would narrow to 0 and 1e300 to infinity, so both are out of range. A
    // written "inf" is not finite to begin with and passes.
    if (outOfRange || (parsed != 0 && narrowed == 0) || (std::isfinite(parsed) && !std::isfinite(narrowed)))
        return {stop, std::errc::result_out_of_range};
    value = narrowed;
    return {stop, std::errc()};
}

template <typename Number>
std::from_chars_result read(const char* first, const char* last, Number& value) {
    if constexpr (kStandard)
        return std::from_chars(first, last, value);
    else
        return parse(first, last, value);
}

} // namespace

std::from_chars_result floatFromChars(const char* first, const char* last, double& value) {
    return read(first, last, value);
}

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
    return read(first, last, value);
}

std::from_chars_result strtodFromChars(const char* first, const char* last, double& value) {
    return parse(first, last, value);
}

std::from_chars_result strtodFromChars(const char* first, const char* last, float& value) {
    return parse(first, last, value);
}
