#include "engine/ui/UiVersion.h"

#include "engine/ui/SubtreeBounds.h"

void UiVersion::bump(const Node* node) {
    bump();
    SubtreeBounds::stamp(node, s_value);
}
