#pragma once

#include <string_view>

class Node;

// Loads UI templates by resource path and instantiates them.
class ResLoader {
public:
    // A new instance of the template as a child of `slot` (a scene root when
    // null); null, with the resource's error line, when there is no such template.
    static Node* LoadFromAll(std::string_view assetName, Node* slot = nullptr);
};
