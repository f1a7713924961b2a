// Rich-text markup: links and inline pictures rewritten, laid out in a real
// font, plain or set as a book, drawn, and clicked at the first byte's place.
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/device/UrlOpener.h"
#include "engine/res/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"
#include "fuzz/FuzzSupport.h"
#include "ui/widgets/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    static Engine* engine = [] {
        Resources::setRoots({VELNOR_FUZZ_ASSETS});
        Screen::setSize(540, 960);
        UrlOpener::setRecorder([](const std::string&) {});
        return new Engine;
    }();
    if (size == 0)
        return 0;
    Canvas* canvas = Canvas::create();
    Node* node = UiNode::create("Text", canvas->node());
    node->getComponent<RectTransform>()->setSizeDelta({800, 600});
    auto* text = node->addComponent<RichText>();
    text->setFont("serif");
    text->setFontSize(20 + data[0] % 40);
    // Book typesetting: justified, hyphenated, punctuation shown typeset.
    text->setTypesetting(data[0] & 0x80 ? Typesetting::Book : Typesetting::Plain);
    text->setText(std::string(FuzzSupport::text(data + 1, size - 1)));
    engine->tick(1.0 / 30);
    (void)text->links();
    text->clickAt({static_cast<float>(data[0]) * 3 - 400, 0});
    text->setText("");
    engine->tick(1.0 / 30);
    Node::destroy(canvas->node());
    engine->tick(1.0 / 30);
    return 0;
}
