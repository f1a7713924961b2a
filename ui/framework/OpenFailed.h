#pragma once

#include <functional>
#include <string>

// What the user is told when the system cannot open a link or start an
// e-mail: a short alert that gives the address, so it can still be used.
namespace OpenFailed {
std::function<void()> page(std::string address);
std::function<void()> mail(std::string address);
} // namespace OpenFailed
