/*
 * Registers hideSelf by name; calling it deactivates the whole node.
 */
#include "ui/widgets/CommonHide.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"

VELNOR_COMPONENT(CommonHide, method("hideSelf", &CommonHide::hideSelf));

void CommonHide::hideSelf() {
    node()->setActive(false);
}
