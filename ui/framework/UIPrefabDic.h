#pragma once

#include <functional>
#include <map>
#include <string>

// The window template dictionary: window class name to template path below
// "Prefab/UI/", read from the text resource "Prefab/UIPrefab".
class UIPrefabDic {
public:
    static constexpr const char* resourcePath = "Prefab/UIPrefab";

    static inline std::map<std::string, std::string, std::less<>> UIPrefabs;

    // Replaces the dictionary by the resource's members. A resource that is
    // missing or not a JSON object leaves it empty, and a member that is not
    // a string is left out; each is logged as an error.
    static void Init();
};
