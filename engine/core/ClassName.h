#pragma once

#include <string>
#include <typeinfo>

// The unqualified name of a class, as written in its declaration.
std::string demangledClassName(const std::type_info& type);

template <class T>
const std::string& className() {
    static const std::string name = demangledClassName(typeid(T));
    return name;
}
