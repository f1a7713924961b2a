/*
 * Finds how large the hall draws book covers by reading its template as JSON. The prefab
 * dictionary gives the template's path, collect walks the node tree, and for each cover component
 * resolve follows the picture reference to a node whose size fixedSize reads. The walk keeps the
 * chain of nodes from the root to the current one, because references can climb to parents, which
 * the JSON nodes do not link to.
 */
#include "tools/velnor-tool/HallCoverSize.h"

#include "engine/core/LogCapture.h"
#include "engine/res/Resources.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::json;

// The template node that a reference path names, starting from the last node
// of `chain` (the root first); null when it names none.
const Json* resolve(std::vector<const Json*> chain, std::string_view path) {
    // A leading slash starts again from the root. The chain is a copy, so cutting it here leaves
    // the caller's walk untouched. From root, List, Item the path "../Cover" drops Item and then
    // looks for Cover among the children of List.
    if (path.starts_with('/')) {
        chain.resize(1);
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts come from doubled or trailing slashes and, like ".", stay at the same node.
        if (part == "." || part.empty())
            continue;
        if (part == "..") {
            // The root has no parent, so a path that climbs above it names nothing.
            if (chain.size() < 2)
                return nullptr;
            chain.pop_back();
            continue;
        }
        const Json* next = nullptr;
        if (const auto children = chain.back()->find("children");
            children != chain.back()->end() && children->is_array())
            for (const Json& child : *children)
                if (child.is_object() && child.value("name", "") == part) {
                    // The first child with the name wins when siblings share one.
                    next = &child;
                    break;
                }
        if (!next)
            return nullptr;
        chain.push_back(next);
    }
    return chain.back();
}

// The fixed size of a node whose rectangle does not stretch with its parent.
std::optional<CoverSize> fixedSize(const Json& node) {
    const Json rect = node.value("rect", Json::object());
    // Equal anchors mean that the size does not depend on the parent. Two absent anchors compare
    // equal too, so sizeDelta then decides.
    if (!rect.is_object() || rect.value("anchorMin", Json()) != rect.value("anchorMax", Json()))
        return std::nullopt;
    const Json size = rect.value("sizeDelta", Json());
    if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number())
        return std::nullopt;
    // Rounded up, so a width of 200.5 asks for a cover 201 pixels wide.
    return CoverSize{int(std::ceil(size[0].get<double>())), int(std::ceil(size[1].get<double>()))};
}

// The chain must hold at least the root. Each call leaves it as it found it, since every push is
// undone after the recursion.
void collect(std::vector<const Json*>& chain, std::optional<CoverSize>& largest) {
    const Json& node = *chain.back();
    for (const Json& component : node.value("components", Json::array())) {
        if (!component.is_object() || component.value("component", "") != "CoverKit" ||
            !component.value("pic", Json()).is_string())
            continue;
        const Json* pic = resolve(chain, component["pic"].get<std::string>());
        const auto size = pic ? fixedSize(*pic) : std::nullopt;
        if (!size)
            continue;
        // Width and height grow separately: 200x300 and 250x280 give 250x300, which may be the
        // size of no single picture.
        largest = CoverSize{std::max(size->width, largest ? largest->width : 0),
                            std::max(size->height, largest ? largest->height : 0)};
    }
    // value returns a copy of the children, and the loop keeps that copy until it ends. The
    // pointers pushed below, and the ones resolve follows, are valid only for that time.
    for (const Json& child : node.value("children", Json::array())) {
        if (!child.is_object())
            continue;
        chain.push_back(&child);
        collect(chain, largest);
        chain.pop_back();
    }
}

} // namespace

std::optional<CoverSize> hallCoverSize(std::string& problem) {
    LogCapture quiet;
    // With exceptions turned off, text that does not parse gives a value that is not an object, so
    // a missing or broken file ends in the problem message below.
    const Json dictionary = Json::parse(Resources::loadText("Prefab/UIPrefab").value_or(""), nullptr, false);
    const std::string path = dictionary.is_object() && dictionary.value("UIHall", Json()).is_string()
                                 ? "Prefab/UI/" + dictionary["UIHall"].get<std::string>()
                                 : "";
    if (path.empty()) {
        problem = "Prefab/UIPrefab names no UIHall template, so cover sizes were not checked";
        return std::nullopt;
    }
    const Json hall = Json::parse(Resources::loadText(path).value_or(""), nullptr, false);
    std::optional<CoverSize> largest;
    if (hall.is_object()) {
        std::vector<const Json*> chain{&hall};
        collect(chain, largest);
    }
    // A template that could not be read or parsed also ends here, because nothing was collected.
    if (!largest)
        problem = path + " has no cover picture of a fixed size, so cover sizes were not checked";
    return largest;
}
