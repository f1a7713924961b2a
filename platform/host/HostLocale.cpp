/*
 * Reduces a locale name from the environment to a lower-case language and an upper-case country,
 * falling back to English and US when the name does not have that form.
 */
#include "platform/host/HostLocale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The cast matters: isalpha is undefined for negative char values.
bool isLetters(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

std::string withCase(std::string_view text, int (*convert)(int)) {
    std::string converted;
    for (char c : text)
        converted += static_cast<char>(convert(static_cast<unsigned char>(c)));
    return converted;
}

} // namespace

// "pt_br.UTF-8" gives "pt" and "BR"; "de" gives "de" with no country; "C" is too short for a
// language and gives the fallback.
HostLocale HostLocale::fromName(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    const size_t underscore = name.find('_');
    const std::string_view language = name.substr(0, underscore);
    const std::string_view country = underscore == std::string_view::npos ? "" : name.substr(underscore + 1);
    if (language.size() < 2 || language.size() > 3 || !isLetters(language) ||
        (!country.empty() && !isLetters(country)))
        return {"en", "US"};
    return {withCase(language, std::tolower), withCase(country, std::toupper)};
}

HostLocale HostLocale::fromEnvironment() {
    // The first variable with text wins, even if its name then yields the fallback.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return fromName(value);
    return fromName("C");
}
