/*
 * Setters for optional template parts: an unset reference is skipped, so windows need no null
 * checks of their own.
 */
#include "ui/framework/WindowParts.h"

#include "engine/core/Node.h"
#include "engine/ui/Text.h"

#include <utility>

namespace WindowParts {

void setShown(const Ref<Node>& node, bool shown) {
    if (Node* target = node.get())
        target->setActive(shown);
}

void setText(const Ref<Text>& text, std::string value) {
    if (Text* target = text.get())
        target->setText(std::move(value));
}

} // namespace WindowParts
