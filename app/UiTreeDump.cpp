/*
 * Describes the node tree as JSON and writes it to a file. The walk goes depth first from each
 * root and adds one entry per node to a flat list, hidden nodes included; the path in an entry,
 * not nesting, tells where the node belongs. Beyond the name, path and active flag, an entry has
 * only the members its rectangle and enabled components provide. Canvases are fitted on the way
 * down, before the rectangles that depend on them are read. Members keep the order they were added
 * in.
 */
#include "app/UiTreeDump.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/DurableFile.h"
#include "engine/device/Screen.h"
#include "engine/res/Sprite.h"
#include "engine/text/Utf16.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "screens/ReaderAutoScroll.h"
#include "screens/ReaderListen.h"
#include "screens/UIRead.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Hundredths are enough to compare with a layout and keep float noise out.
double rounded(float value) {
    // Adding zero turns -0 into 0.
    return std::round(double(value) * 100) / 100 + 0.0;
}

// Gives null both for a component the node lacks and for one that is switched off, so callers need
// a single check. It does not look at whether the node itself is active.
template <class T>
const T* enabledComponent(const Node& node) {
    const T* component = node.getComponent<T>();
    return component && component->enabled() ? component : nullptr;
}

// The characters that fit in the rectangle. Where the text is cut, the cut
// follows a line's trailing blanks and break, which show nothing.
std::string laidOutText(const Text& text) {
    const TextLayout& layout = text.layout();
    // Text that fits is returned as it stands, trailing blanks included; only a cut text is
    // trimmed. If "Hello world" is cut after six characters, the result is "Hello".
    if (layout.visibleCharacterCount() >= layout.characterCount())
        return layout.text();
    // The layout counts characters, not bytes, so a plain substr with this count could cut text
    // outside ASCII in the wrong place.
    std::string_view shown = utf16Prefix(layout.text(), layout.visibleCharacterCount());
    while (!shown.empty() && std::string_view(" \t\r\n").find(shown.back()) != std::string_view::npos)
        shown.remove_suffix(1);
    return std::string(shown);
}

// World y grows upwards, so the top edge is yMax and is turned to count down from the canvas's
// top: on a canvas 1920 high, a yMax of 1800 gives y 120. Subtracting the canvas's left makes x
// count from its own edge, as script coordinates do.
Json canvasRect(const RectTransform& rect, const Canvas& canvas) {
    const Rect world = rect.worldRect();
    return {{"x", rounded(world.x - canvas.left())},
            {"y", rounded(canvas.size().y - world.yMax())},
            {"width", rounded(world.width)},
            {"height", rounded(world.height)}};
}

// Gives JSON null when nothing is being spoken. The "text" member is added only if the session has
// the chapter with its text loaded; the numbers are there either way.
Json describeSpoken(const std::optional<ListenPlayer::Spoken>& spoken, const ReadingSession* session) {
    if (!spoken)
        return nullptr;
    Json range = {{"chapter", spoken->chapterId}, {"start", spoken->start}, {"length", spoken->length}};
    const std::shared_ptr<Chapter> chapter = session ? session->chapter(spoken->chapterId) : nullptr;
    if (chapter && chapter->hasText()) {
        const std::string& text = *chapter->text();
        // Start and length count characters, so both ends are turned into byte offsets. In "Él
        // va", start 3 and length 2 become bytes 4 to 6, as the first letter takes two bytes, and
        // give "va".
        const size_t from = utf8Offset(text, spoken->start);
        range["text"] = text.substr(from, utf8Offset(text, spoken->start + spoken->length) - from);
    }
    return range;
}

// The voice reading aloud: where it is in the text and how the player is set.
Json describeListening(const ReaderListen& listen) {
    // The listener must have a player; describeNode checks that before calling.
    const ListenPlayer& player = *listen.player();
    // These names are picked by the enum's number, so they must follow the order of its values. A
    // value added there without a name here would read past the end of the array.
    static constexpr const char* states[] = {"stopped", "playing", "paused"};
    static constexpr const char* sleeps[] = {"off", "chapter", "15", "30", "60"};
    const SpeechEngine* speech = SpeechEngine::instance();
    return {{"state", states[static_cast<int>(player.state())]},
            {"sentence", describeSpoken(player.sentence(), listen.session())},
            {"word", describeSpoken(player.word(), listen.session())},
            {"rate", player.rate()},
            {"voice", player.voice()},
            {"sleep", sleeps[static_cast<int>(player.sleepTimer())]},
            {"following", listen.following()},
            {"message", player.message()},
            {"audible", speech && speech->audible()}};
}

// The reader's auto-scroll, and where the text it glides stands.
Json describeAutoScroll(const ReaderAutoScroll& autoScroll, const ReadingSession* session) {
    // As with the listener, the caller has made sure that the glide exists. The name tables below
    // follow their enums in the same way.
    const AutoScroll& glide = *autoScroll.glide();
    static constexpr const char* states[] = {"off", "gliding", "paused"};
    static constexpr const char* pauses[] = {"none", "tap", "move", "covered", "locked", "end"};
    Json description = {{"state", states[static_cast<int>(glide.state())]},
                        {"pause", pauses[static_cast<int>(glide.pause())]},
                        {"pace", glide.pace()}};
    // Without a session the "place" member is left out rather than set to null.
    if (session)
        description["place"] = {{"chapter", session->place().chapterId},
                                {"character", session->place().character}};
    return description;
}

Json describeNode(const Node& node) {
    Json entry = {{"name", node.name()}, {"path", node.path()}, {"active", node.activeInHierarchy()}};
    const RectTransform* rect = RectTransform::of(&node);
    // A node outside any canvas gets no "rect", as there is nothing to measure it from.
    if (const Canvas* canvas = Canvas::of(&node); rect && canvas)
        entry["rect"] = canvasRect(*rect, *canvas);
    if (const auto* text = enabledComponent<Text>(node)) {
        entry["text"] = laidOutText(*text);
        // The alpha is set to 1 first, so fading a text does not change its reported colour. A
        // fade made through a CanvasGroup shows up as "groupAlpha" on the group's own node.
        entry["color"] = text->color().withAlpha(1).toHex();
        entry["fontSize"] = text->fontSize();
    }
    if (const auto* toggle = enabledComponent<Toggle>(node))
        entry["isOn"] = toggle->isOn();
    if (const auto* image = enabledComponent<Image>(node)) {
        Json description = Json::object();
        if (image->sprite())
            description["sprite"] = image->sprite()->name();
        description["color"] = image->color().withAlpha(1).toHex();
        entry["image"] = std::move(description);
    }
    if (const auto* group = enabledComponent<CanvasGroup>(node))
        entry["groupAlpha"] = rounded(group->alpha());
    if (const auto* listen = enabledComponent<ReaderListen>(node); listen && listen->player())
        entry["listen"] = describeListening(*listen);
    if (const auto* autoScroll = enabledComponent<ReaderAutoScroll>(node);
        autoScroll && autoScroll->glide()) {
        // The session is reached through a UIRead on the same node. The shared pointer keeps it
        // alive while the description reads it; a reader that is missing or has lost its session
        // gives null.
        const auto* reader = enabledComponent<UIRead>(node);
        const std::shared_ptr<ReadingSession> session = reader ? reader->session().lock() : nullptr;
        entry["autoScroll"] = describeAutoScroll(*autoScroll, session.get());
    }
    return entry;
}

void describeSubtree(const Node& node, Json& nodes) {
    // A canvas follows the screen's size lazily, and the rectangles below it
    // with it; its ancestors were fitted before it.
    if (const Canvas* canvas = node.getComponent<Canvas>())
        canvas->fitToScreen();
    // Adding the node before its children puts the list in tree order.
    nodes.push_back(describeNode(node));
    for (size_t i = 0; i < node.childCount(); ++i)
        describeSubtree(*node.child(i), nodes);
}

} // namespace

namespace UiTreeDump {

Json describe(const Engine& engine) {
    const Canvas::Fit fit = Canvas::fitFor(Screen::width(), Screen::height());
    Json nodes = Json::array();
    for (size_t i = 0; i < engine.rootCount(); ++i)
        describeSubtree(*engine.root(i), nodes);
    // The canvas height is the screen's in design units: 960 pixels at scale 0.5 are 1920. The
    // scale is multiplied before rounding to keep six decimals, so a third is written as 0.333333
    // and not 0.33.
    return {{"screen", {{"width", Screen::width()}, {"height", Screen::height()}}},
            {"canvas",
             {{"width", rounded(Canvas::designWidth)},
              {"height", rounded(Screen::height() / fit.scale)},
              {"left", rounded(fit.left)},
              {"scale", rounded(fit.scale * 10000) / 10000}}},
            {"nodes", std::move(nodes)}};
}

DeviceStatus write(const Engine& engine, const std::filesystem::path& file) {
    // Names and texts come from outside; bytes that are not UTF-8 are replaced rather than refused.
    const std::string text = describe(engine).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    // The message names the file and keeps the underlying cause, because ScriptPlayer prints
    // nothing else beside the script's line.
    if (DeviceStatus written = DurableFile::overwrite(file, text); !written.ok())
        return DeviceError{"cannot write the UI tree to " + file.string() + ": " + written.error().message};
    return {};
}

} // namespace UiTreeDump
