/*
 * Checks scene loading, single-instance components, messages addressed by node name, and the time
 * and phase order of a frame. Each test builds its own Engine and observes effects before and
 * after tick(), because scene loads requested inside a callback, messages and posted work take
 * effect only during a tick. Journals filled by Probe components and by registered systems show
 * the order of events.
 */
#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/core/Singleton.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTick = 1.0 / 30.0;

class Counter : public SingleInstance<Counter> {
public:
    int value = 0;
};

TEST(Scene, LoadReplacesAllButSurvivingRootsAtEndOfTick) {
    // Declared before the engine so that it is destroyed after it, as probes may write to it until
    // they are gone.
    std::vector<std::string> journal;
    Engine engine;
    engine.scenes().registerScene("Start", [&](Engine&) { Node::create("startRoot"); });
    engine.scenes().registerScene("Hall", [&](Engine&) { Node::create("hallRoot"); });
    // Outside a tick the scene is built before the call returns: its root is looked up below
    // without ticking.
    ASSERT_TRUE(engine.scenes().loadScene("Start"));
    Node* keeper = Node::create("keeper");
    Node::create("child", keeper)->dontDestroyOnLoad();
    Ref<Node> startRoot(engine.findActiveNode("startRoot"));
    startRoot->addComponent<Probe>(journal, "start");

    auto* probe = keeper->addComponent<Probe>(journal, "keeper");
    // Requested in the middle of Update, the load must still be complete when this one tick
    // returns, with the old root's OnDestroy as the last journal entry.
    probe->onUpdate = [&] { engine.scenes().loadScene("Hall"); };
    engine.tick(kTick);
    EXPECT_FALSE(startRoot);
    EXPECT_NE(engine.findActiveNode("keeper"), nullptr) << "marking a child keeps its root";
    EXPECT_NE(engine.findActiveNode("hallRoot"), nullptr);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Hall");
    EXPECT_EQ(journal.back(), "start:OnDestroy");
}

TEST(Scene, UnknownSceneIsRefused) {
    Engine engine;
    LogCapture log;
    EXPECT_FALSE(engine.scenes().loadScene("Nowhere"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Nowhere"));
}

TEST(Singleton, CreatedOnFirstUseOnNodeNamedAfterClassAndSurvivesSceneLoads) {
    Engine engine;
    engine.scenes().registerScene("Empty", [](Engine&) {});
    // Asking whether an instance exists must not create one.
    EXPECT_FALSE(Counter::hasInstance());
    Counter* counter = Counter::instance();
    counter->value = 7;
    EXPECT_EQ(Counter::instance(), counter);
    EXPECT_EQ(counter->node()->name(), "Counter");
    engine.scenes().loadScene("Empty");
    // The 7 shows that the same component survived; a new one would start at 0, as it does after
    // the destruction below.
    EXPECT_EQ(Counter::instance()->value, 7);

    Node::destroy(counter->node());
    engine.tick(kTick);
    EXPECT_FALSE(Counter::hasInstance());
    EXPECT_EQ(Counter::instance()->value, 0);
}

class Receiver : public Component {
public:
    std::vector<std::string> got;

protected:
    void Awake() override {
        registerMessage("device", [this](const std::string& payload) { got.push_back(payload); });
    }
};

TEST(Messages, DeliveredByNodeNameAtStartOfNextTick) {
    Engine engine;
    LogCapture log;
    auto* receiver = Node::create("NativeReceiver")->addComponent<Receiver>();
    // Sent from another thread and joined, so the message is certainly queued before the check
    // that nothing has been delivered yet.
    std::thread([&] { engine.messages().send("NativeReceiver", "device", "{\"uuid\":\"x\"}"); }).join();
    EXPECT_TRUE(receiver->got.empty());
    engine.tick(kTick);
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"{\"uuid\":\"x\"}"}));

    // A missing node and an unregistered message name each end in an error line, and neither
    // reaches the receiver.
    engine.messages().send("Nobody", "device", "");
    engine.messages().send("NativeReceiver", "unknown", "");
    engine.tick(kTick);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Nobody"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "unknown"));
    EXPECT_EQ(receiver->got.size(), 1u);
}

TEST(Frame, TimeAdvancesScaledAndUnscaled) {
    Engine engine;
    engine.tick(0.5);
    // The scale affects later ticks only: 0.5 × 1 + 0.25 × 2 = 1.0 scaled seconds, against 0.5 +
    // 0.25 = 0.75 unscaled.
    Time::setTimeScale(2.0);
    engine.tick(0.25);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_DOUBLE_EQ(Time::time(), 1.0);
    EXPECT_DOUBLE_EQ(Time::deltaTime(), 0.5);
    EXPECT_DOUBLE_EQ(Time::unscaledTime(), 0.75);
    EXPECT_DOUBLE_EQ(Time::unscaledDeltaTime(), 0.25);
}

TEST(Frame, SystemsRunAtTheirPhase) {
    std::vector<std::string> journal;
    Engine engine;
    auto* probe = Node::create("n")->addComponent<Probe>(journal, "p");
    engine.tick(kTick);
    // Drops the entries from the probe's start-up, leaving just those of an ordinary frame.
    journal.clear();
    // Registered out of frame order on purpose, so the expected order can come only from the
    // phases.
    engine.addSystem(FramePhase::Render, [&] { journal.push_back("render"); });
    engine.addSystem(FramePhase::Input, [&] { journal.push_back("input"); });
    const int animation = engine.addSystem(FramePhase::Animation, [&] { journal.push_back("animation"); });
    engine.mainThread().post([&] { journal.push_back("handover"); });
    engine.tick(kTick);
    EXPECT_EQ(journal, (std::vector<std::string>{"handover", "input", "p:Update", "animation", "p:LateUpdate",
                                                 "render"}));
    engine.removeSystem(animation);
    journal.clear();
    probe->setEnabled(false);
    engine.tick(kTick);
    // OnDisable is written by setEnabled itself, ahead of the tick. The handover is absent because
    // posted work runs once, whereas systems stay until removed.
    EXPECT_EQ(journal, (std::vector<std::string>{"p:OnDisable", "input", "render"}));
}

} // namespace
