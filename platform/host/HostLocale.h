#pragma once

#include <string>
#include <string_view>

// The language and country of a locale name such as "en_GB.UTF-8" or
// "pt_BR@euro": "en" and "GB". "C" and "POSIX" (and names that are no locale
// name) give "en" and "US", the conventions of the C locale; a name without a
// country gives an empty country code.
struct HostLocale {
    std::string languageCode;
    std::string countryCode;

    static HostLocale fromName(std::string_view name);
    // The process locale for messages, from LC_ALL, LC_MESSAGES or LANG, the first that is set.
    static HostLocale fromEnvironment();
};
