/*
 * Registers the probe windows as components, each naming its base class.
 */
#include "tests/ui/framework/ProbeWindows.h"

#include "engine/res/ComponentRegistry.h"

VELNOR_COMPONENT(ProbeWindow, inherits<UIWindow>());
VELNOR_COMPONENT(ProbeChild, inherits<ProbeWindow>());
VELNOR_COMPONENT(KeptWindow, inherits<ProbeWindow>());
