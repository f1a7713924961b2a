/*
 * Demangles a type's name and keeps what follows the last "::", so a::B gives B; if demangling
 * fails, the raw name is used.
 */
#include "engine/core/ClassName.h"

#include <cxxabi.h>
#include <memory>

std::string demangledClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}
