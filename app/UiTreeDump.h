#pragma once

#include "engine/device/DeviceResult.h"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>

class Engine;

// The UI tree as it stands, for scripts and tests to read instead of a
// picture. Every node of the scene, in tree order, with its name, full path
// and whether it is active in the hierarchy (inactive nodes are listed too);
// a UI node on a canvas with its rectangle on the canvas in design units from
// the top-left corner, masks ignored; and, for the enabled components it has,
// its text as laid out (what fits in its rectangle), its toggle state, its
// image's sprite name and colour, and its canvas group's opacity. Among the
// drawn nodes, a later one is drawn over an earlier one.
//
//   {"screen": {"width": 540, "height": 960}, "canvas": {"width": 1080, "height": 1920},
//    "nodes": [{"name": "Title", "path": "TestScroll/Header/Title", "active": true,
//               "rect": {"x": 48, "y": 36, "width": 984, "height": 80}, "text": "Three hundred rows",
//               "color": "#2E3440", "fontSize": 56},
//              {"name": "DarkRows", ..., "isOn": false, "image": {"color": "#000000"}},
//              {"name": "Check", ..., "image": {"sprite": "check", "color": "#A3BE8C"}},
//              {"name": "Panel", ..., "groupAlpha": 0.5}]}
namespace UiTreeDump {
nlohmann::ordered_json describe(const Engine& engine);
// Writes the description as indented UTF-8 JSON.
DeviceStatus write(const Engine& engine, const std::filesystem::path& file);
} // namespace UiTreeDump
