/*
 * Walks the window dictionary and loads the template behind each entry, to prove that class name,
 * registered component and prefab path agree. The resource roots and the dictionary have to be set
 * up before the loop.
 */
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "ui/framework/ResLoader.h"
#include "ui/framework/UIPrefabDic.h"

#include <gtest/gtest.h>

namespace {

// Every window the dictionary names has a template that loads without a
// complaint and carries the window component of that class.
TEST(WindowTemplateTest, EveryDictionaryEntryNamesATemplateOfItsWindowClass) {
    Engine engine;
    LogCapture log;
    Resources::setRoots(Resources::rootsFromEnvironment());
    UIPrefabDic::Init();
    // An empty dictionary would let the loop pass without testing a thing.
    ASSERT_FALSE(UIPrefabDic::UIPrefabs.empty());
    EXPECT_TRUE(log.contains(LogLevel::Info, "UIPrefab={"));
    for (const auto& [windowClass, path] : UIPrefabDic::UIPrefabs) {
        SCOPED_TRACE(windowClass);
        const ComponentClass* registered = ComponentRegistry::instance().find(windowClass);
        ASSERT_TRUE(registered);
        Node* root = ResLoader::LoadFromAll("Prefab/UI/" + path);
        ASSERT_TRUE(root);
        Component* window = registered->findOn(*root);
        ASSERT_TRUE(window);
        // Dereferencing gives the object's dynamic type, so a class derived from the registered
        // one fails too.
        EXPECT_EQ(typeid(*window), registered->type());
    }
    // Read after the loop, so a complaint from loading an earlier template counts as well.
    for (const auto& line : log.lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

} // namespace
