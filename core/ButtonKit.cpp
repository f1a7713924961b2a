/*
 * Registers ButtonKit as a component with controlTarget as its named field.
 */
#include "core/ButtonKit.h"

#include "engine/res/ComponentRegistry.h"

VELNOR_COMPONENT(ButtonKit, field("controlTarget", &ButtonKit::controlTarget));
