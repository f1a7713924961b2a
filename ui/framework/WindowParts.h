#pragma once

#include "engine/core/Object.h"

#include <string>

class Node;
class Text;

// Changes to the parts of a window's template that a template may lack: a
// missing or destroyed part is left alone.
namespace WindowParts {
void setShown(const Ref<Node>& node, bool shown);
void setText(const Ref<Text>& text, std::string value);
} // namespace WindowParts
