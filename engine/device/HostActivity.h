#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

// One argument of a host method: a text, a text array, or null.
using HostArg = std::variant<std::nullptr_t, std::string, std::vector<std::string>>;
using HostArgs = std::vector<HostArg>;

// The native host the app runs beside (on a phone, its activity). The app calls
// the host's public methods by name; the host answers later with text messages
// addressed to a named node (MessageRouter), delivered on the main thread.
class HostActivity {
public:
    virtual ~HostActivity() = default;

    // Calls the method `method` with the arguments in order; any result is ignored.
    virtual void call(const std::string& method, const HostArgs& args) = 0;

    // The host the app runs beside, or null when there is none. The owner of the
    // host sets it and clears it before the host goes away.
    static HostActivity* instance();
    static void setCurrentActivity(HostActivity* activity);
};

// The arguments as one JSON array for log lines, e.g. [["sku.a","sku.b"],null].
std::string describeHostArgs(const HostArgs& args);
