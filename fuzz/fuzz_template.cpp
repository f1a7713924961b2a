// UI templates: parsed, instantiated with the engine's and the widgets'
// components, laid out and drawn for one frame, then destroyed.
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/res/Resources.h"
#include "engine/res/UiTemplate.h"
#include "engine/ui/Canvas.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    static Engine* engine = [] {
        Resources::setRoots({VELNOR_FUZZ_ASSETS});
        Screen::setSize(540, 960);
        return new Engine;
    }();
    const auto parsed = UiTemplate::parse("fuzz/template", FuzzSupport::text(data, size));
    if (!parsed)
        return 0;
    Canvas* canvas = Canvas::create();
    parsed->instantiate(canvas->node());
    engine->tick(1.0 / 30);
    Node::destroy(canvas->node());
    engine->tick(1.0 / 30);
    return 0;
}
