/*
 * Turns boxed values into text by trying a fixed list of types one after another. A type not on
 * the list is shown by its name, so supporting a new one means adding a test before that last
 * step.
 */
#include "ui/framework/BoxedText.h"

#include "engine/core/ClassName.h"

#include <cstdint>
#include <sstream>

namespace {

// Compares the exact type, with no conversions: a char* does not count as const char*.
template <class T>
bool holds(const std::any& value) {
    return value.type() == typeid(T);
}

// The stream's default precision applies, so a double of 1234567.0 gives "1.23457e+06". The
// classic locale keeps digit grouping and decimal commas out.
template <class T>
std::string number(const std::any& value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::any_cast<T>(value);
    return text.str();
}

} // namespace

std::string BoxedText::of(const std::any& value) {
    if (!value.has_value())
        return "null";
    if (holds<std::string>(value))
        return std::any_cast<const std::string&>(value);
    if (holds<const char*>(value))
        return std::any_cast<const char*>(value);
    if (holds<bool>(value))
        return std::any_cast<bool>(value) ? "True" : "False";
    if (holds<int32_t>(value))
        return number<int32_t>(value);
    if (holds<int64_t>(value))
        return number<int64_t>(value);
    if (holds<float>(value))
        return number<float>(value);
    if (holds<double>(value))
        return number<double>(value);
    // Built by appending: GCC 12 wrongly warns about "literal" + string at -O3.
    std::string text = "<";
    text += demangledClassName(value.type());
    text += '>';
    return text;
}

std::string BoxedText::of(const Args& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ", ";
        // Quotes set the text "null" apart from an empty value. Quotes inside a string are not
        // escaped, so the result is for reading, not for parsing.
        const bool quoted = holds<std::string>(values[i]) || holds<const char*>(values[i]);
        if (quoted)
            text += '"';
        text += of(values[i]);
        if (quoted)
            text += '"';
    }
    return text + "]";
}
