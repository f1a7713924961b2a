/*
 * Checks that five component classes expose their fields by name through the registry and that
 * each field accepts only a node carrying the right component. A table lists every kit with its
 * field names and the part each expects. For each entry the test finds the class, adds it to a
 * fresh node, then assigns a fitting node and, where one exists, an unfitting one.
 */
#include "core/ButtonKit.h"
#include "core/CategoryKit.h"
#include "core/ChapterKit.h"
#include "core/CoverKit.h"
#include "core/ThemeKit.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/res/ComponentRegistry.h"

#include <gtest/gtest.h>

namespace {

// What a field needs to find on the node given to it; node means that the bare node is enough.
enum class Part { node, text, image, toggle };

struct KitCase {
    const char* kit;
    std::vector<std::pair<const char*, Part>> fields;
};

// Makes a fresh node on every call, so no two fields are given the same one.
Node* nodeWith(Part part) {
    Node* node = Node::create("part");
    switch (part) {
    case Part::node:
        break;
    case Part::text:
        node->addComponent<Text>();
        break;
    case Part::image:
        node->addComponent<Image>();
        break;
    case Part::toggle:
        node->addComponent<Toggle>();
        break;
    }
    return node;
}

// Templates set the holders' fields by these names; each takes a node carrying its part.
TEST(HolderKitTest, TemplatesFindEveryFieldByName) {
    using enum Part;
    // Inside this test the words node, text, image and toggle are the enumerators of Part.
    const KitCase cases[] = {
        {"ButtonKit", {{"controlTarget", node}}},
        {"CategoryKit", {{"background", node}, {"background2", node}, {"title", text}}},
        {"ChapterKit",
         {{"title", text},
          {"content", text},
          {"unlock_group", node},
          {"btn_unlock", node},
          {"percentText", text},
          {"unlock_icon", node},
          {"lock_icon", node},
          {"check_auto_unlock", toggle},
          {"mask", image},
          {"turn_auto_text", text},
          {"background", image},
          {"up_line", image},
          {"down_line", image},
          {"read_mark", node}}},
        {"CoverKit",
         {{"pic", image},
          {"bookName", text},
          {"chapter", text},
          {"desc", text},
          {"expand_arrow", node},
          {"shrink_arrow", node},
          {"btn_play", node},
          {"check_auto_unlock", toggle},
          {"book_category_sample", node},
          {"category_group", node},
          {"full_mask", node}}},
        {"ThemeKit",
         {{"background", image},
          {"title", text},
          {"btn_choose_chapter", image},
          {"btn_change_theme", image},
          {"btn_change_font_size", image},
          {"btn_close", image},
          {"bottom_background", image},
          {"bottom_line", image},
          {"choose_chapter_title", text},
          {"choose_chapter_background", image},
          {"choose_chapter_btn_close", image}}},
    };
    Engine engine;
    LogCapture log;
    for (const KitCase& c : cases) {
        SCOPED_TRACE(c.kit);
        const ComponentClass* kitClass = ComponentRegistry::instance().find(c.kit);
        // A missing class ends the whole test, so later kits are not checked either.
        ASSERT_NE(kitClass, nullptr);
        Component* kit = kitClass->addTo(*Node::create(c.kit));
        ASSERT_NE(kit, nullptr);
        // Together with the lookups below, this makes the table complete: a field added to a kit
        // fails here until it is listed.
        EXPECT_EQ(kitClass->allFields().size(), c.fields.size());
        for (const auto& [name, part] : c.fields) {
            SCOPED_TRACE(name);
            const ComponentField* field = kitClass->findField(name);
            ASSERT_NE(field, nullptr);
            // References are passed as an array, here of a single node.
            Node* const right[] = {nodeWith(part)};
            EXPECT_TRUE(field->assignReferences(*kit, right));
            // A field that takes any node has no unfitting one, so the refusal is tried only for
            // the others, using a node without the component.
            if (part != node) {
                Node* const wrong[] = {nodeWith(node)};
                EXPECT_FALSE(field->assignReferences(*kit, wrong));
            }
        }
    }
    // A refused assignment reports itself through its return value and logs no error.
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

} // namespace
