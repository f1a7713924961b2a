/*
 * Checks how event handlers are registered and removed, first on a dispatcher alone and then
 * through a window. Handlers are compared by identity, which a copy shares, so a window can later
 * take its own handler out of the general dispatcher and leave those of others. The window keeps
 * one handler per event type and removes it when it is destroyed.
 */
#include "tests/ui/framework/ProbeWindows.h"
#include "tests/ui/framework/WindowScene.h"

namespace {

using Handler = EvtDispatcherLite::Handler;

// Gives 0 both for a type without a list and for an empty list; where the difference matters, the
// tests call handlers() themselves.
size_t registered(const EvtDispatcherLite& dispatcher, EvtType type) {
    const auto* list = dispatcher.handlers(type);
    return list ? list->size() : 0;
}

TEST(EvtDispatcherLiteTest, RemoveTakesOneEqualEntryAndKeepsTheEmptyList) {
    EvtDispatcherLite dispatcher;
    const Handler handler([](const std::any&) {});
    const Handler copy = handler;
    const Handler other([](const std::any&) {});

    dispatcher.Remove(EvtType::StartGame, handler);
    EXPECT_EQ(dispatcher.handlers(EvtType::StartGame), nullptr) << "removing under a key without a list";

    dispatcher.Register(EvtType::StartGame, handler);
    // Duplicates are kept, so the two removals below take the count from 2 to 1 and then to 0.
    dispatcher.Register(EvtType::StartGame, handler);
    dispatcher.Remove(EvtType::StartGame, other);
    EXPECT_EQ(registered(dispatcher, EvtType::StartGame), 2u)
        << "an equal-looking handler is another handler";
    dispatcher.Remove(EvtType::StartGame, copy);
    ASSERT_EQ(registered(dispatcher, EvtType::StartGame), 1u) << "a copy is the same handler";
    dispatcher.Remove(EvtType::StartGame, handler);
    ASSERT_NE(dispatcher.handlers(EvtType::StartGame), nullptr);
    EXPECT_TRUE(dispatcher.handlers(EvtType::StartGame)->empty());
}

class WindowEventTest : public WindowScene {
protected:
    void SetUp() override {
        WindowScene::SetUp();
        UIPrefabDic::UIPrefabs["ProbeWindow"] = "Test/Probe";
    }
};

TEST_F(WindowEventTest, AWindowHoldsOneHandlerPerTypeAndRemovesItWhenDestroyed) {
    auto* window = UIManager::OpenUI<ProbeWindow>();
    std::vector<std::string> calls;
    const Handler first([&](const std::any&) { calls.push_back("first"); });
    const Handler second([&](const std::any&) { calls.push_back("second"); });
    window->RegisterEvent(EvtType::StartGame, first);
    // The type is already taken, so this second handler is dropped and the first stays in force.
    window->RegisterEvent(EvtType::StartGame, second);

    const auto& general = EvtDispatcher::m_GeneralEvtDispatcherLite;
    ASSERT_EQ(registered(general, EvtType::StartGame), 1u);
    general.handlers(EvtType::StartGame)->front()(std::any{});
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    ASSERT_EQ(window->registedEvents().size(), 1u);
    EXPECT_EQ(window->registedEvents().at(EvtType::StartGame), first);

    // Another window's handler under the same type stays.
    EvtDispatcher::Register(EvtType::StartGame, second);
    window->CloseUI();
    // The window is destroyed at the end of this frame, and its handler goes with it. The list
    // held first and second; only second is left.
    step();
    ASSERT_EQ(registered(general, EvtType::StartGame), 1u);
    EXPECT_EQ(general.handlers(EvtType::StartGame)->front(), second);
}

} // namespace
