#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

using Arguments = std::vector<std::string>;

// A subcommand of velnor-tool. `run` gets the arguments after the subcommand's
// name and returns the exit status: 0 success, 1 a problem with what it was
// given, 2 a command line it does not understand.
struct Subcommand {
    std::string_view name;
    // One line per form, without the program name, e.g. "catalogue books FILE".
    std::string_view usage;
    int (*run)(const Arguments& arguments);
};

// Every subcommand, in the order of Subcommands.def.
std::span<const Subcommand* const> subcommands();

// The subcommand's usage lines, each as "  velnor-tool <form>\n".
std::string usageOf(const Subcommand& subcommand);

// Writes "velnor-tool: <message>" and the subcommand's usage to stderr; returns 2.
int usageError(const Subcommand& subcommand, std::string_view message);
