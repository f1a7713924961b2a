/*
 * Registers CategoryKit's three references under the string names of its members.
 */
#include "core/CategoryKit.h"

#include "engine/res/ComponentRegistry.h"

VELNOR_COMPONENT(CategoryKit, field("background", &CategoryKit::background),
                 field("background2", &CategoryKit::background2), field("title", &CategoryKit::title));
