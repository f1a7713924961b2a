/*
 * Checks the life of nodes and components: the order of callbacks, destruction at the end of the
 * frame, and changes to the tree, some of them made from inside callbacks. Probes write each
 * callback into a journal that the tests compare with the expected list, and their hooks let a
 * test act in the middle of a walk. Node::create is given no engine, yet its nodes belong to the
 * one that is alive, so the tests create an Engine first. The journal is declared before the
 * engine because teardown still writes to it.
 */
#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTick = 1.0 / 30.0;

using Journal = std::vector<std::string>;

// One row of the table: the scenario drives an engine and may add markers such as "tick1" to the
// journal, and expected also lists the callbacks that come when the engine is torn down
// afterwards.
struct LifecycleCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(Engine&, Journal&)> scenario;
    Journal expected;
};

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

// The inner block destroys the engine before the comparison, so the OnDisable and OnDestroy calls
// of its teardown are already in the journal.
TEST_P(Lifecycle, CallbacksComeInOrder) {
    Journal journal;
    {
        Engine engine;
        GetParam().scenario(engine, journal);
    }
    EXPECT_EQ(journal, GetParam().expected);
}

const LifecycleCase kLifecycleCases[] = {
    {"AddToActiveNode",
     [](Engine& e, Journal& j) {
         // On an active node, Awake and OnEnable run inside addComponent, while Start waits for
         // the first tick and is not repeated in the second.
         Node::create("n")->addComponent<Probe>(j, "a");
         j.push_back("tick1");
         e.tick(kTick);
         j.push_back("tick2");
         e.tick(kTick);
         j.push_back("end");
     },
     {"a:Awake", "a:OnEnable", "tick1", "a:Start", "a:Update", "a:LateUpdate", "tick2", "a:Update",
      "a:LateUpdate", "end", "a:OnDisable", "a:OnDestroy"}},
    {"AddToInactiveNodeThenActivate",
     [](Engine& e, Journal& j) {
         Node* n = Node::create("n");
         n->setActive(false);
         // On an inactive node even Awake is held back, until setActive(true) below runs Awake and
         // OnEnable at once.
         n->addComponent<Probe>(j, "a");
         e.tick(kTick);
         j.push_back("activate");
         n->setActive(true);
         e.tick(kTick);
         j.push_back("end");
     },
     {"activate", "a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "end", "a:OnDisable",
      "a:OnDestroy"}},
    {"InactiveParentHoldsChild",
     [](Engine& e, Journal& j) {
         Node* parent = Node::create("p");
         Node* child = Node::create("c", parent);
         child->addComponent<Probe>(j, "c");
         parent->setActive(false);
         // The child's own flag was never cleared, and the inactive parent still holds it back, so
         // neither this call nor the tick brings a callback.
         child->setActive(true);
         e.tick(kTick);
         j.push_back("activate");
         parent->setActive(true);
         e.tick(kTick);
         j.push_back("end");
     },
     {"c:Awake", "c:OnEnable", "c:OnDisable", "activate", "c:OnEnable", "c:Start", "c:Update", "c:LateUpdate",
      "end", "c:OnDisable", "c:OnDestroy"}},
    {"NeverActivatedGetsNoCallbacks",
     [](Engine& e, Journal& j) {
         Node* n = Node::create("n");
         n->setActive(false);
         n->addComponent<Probe>(j, "a");
         // The component never had its Awake, so its destruction brings neither OnDisable nor
         // OnDestroy.
         Node::destroy(n);
         e.tick(kTick);
         j.push_back("end");
     },
     {"end"}},
    {"DestroyBeforeFirstFrame",
     [](Engine& e, Journal& j) {
         Node* n = Node::create("n");
         n->addComponent<Probe>(j, "a");
         // destroy only marks the node: the callbacks follow "tick", and a component destroyed
         // before its first frame never gets Start.
         Node::destroy(n);
         j.push_back("tick");
         e.tick(kTick);
         j.push_back("end");
     },
     {"a:Awake", "a:OnEnable", "tick", "a:OnDisable", "a:OnDestroy", "end"}},
    {"DestroyDuringUpdateTakesEffectAtEndOfFrame",
     [](Engine& e, Journal& j) {
         Node* n = Node::create("n");
         auto* a = n->addComponent<Probe>(j, "a");
         // The node goes at the end of the same tick, but the mark already takes effect during it:
         // LateUpdate is skipped.
         a->onUpdate = [n] { Node::destroy(n); };
         e.tick(kTick);
         j.push_back("tick2");
         e.tick(kTick);
         j.push_back("end");
     },
     {"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:OnDisable", "a:OnDestroy", "tick2", "end"}},
    {"DisabledComponentWaitsForStart",
     [](Engine& e, Journal& j) {
         auto* a = Node::create("n")->addComponent<Probe>(j, "a");
         // Start is still owed when the component is switched off, so it comes in the first tick
         // after setEnabled(true), behind a second OnEnable.
         a->setEnabled(false);
         e.tick(kTick);
         j.push_back("enable");
         a->setEnabled(true);
         e.tick(kTick);
         j.push_back("end");
     },
     {"a:Awake", "a:OnEnable", "a:OnDisable", "enable", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate",
      "end", "a:OnDisable", "a:OnDestroy"}},
    {"ComponentAddedDuringUpdateStartsNextTick",
     [](Engine& e, Journal& j) {
         Node* n = Node::create("n");
         auto* a = n->addComponent<Probe>(j, "a");
         // The new component gets Awake and OnEnable within the running Start of "a", but no
         // Update in this tick. In the next one its Start comes before the Update of "a", as
         // pending Starts run ahead of the Update walk.
         a->onStart = [n, &j] { n->addComponent<Probe>(j, "b"); };
         e.tick(kTick);
         j.push_back("tick2");
         a->onStart = nullptr;
         e.tick(kTick);
         j.push_back("end");
     },
     {"a:Awake", "a:OnEnable", "a:Start", "b:Awake", "b:OnEnable", "a:Update", "a:LateUpdate", "tick2",
      "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate", "end", "a:OnDisable", "b:OnDisable",
      "a:OnDestroy", "b:OnDestroy"}},
    {"ParentBeforeChildOnActivation",
     [](Engine&, Journal& j) {
         Node* p = Node::create("p");
         p->setActive(false);
         p->addComponent<Probe>(j, "p");
         Node::create("c", p)->addComponent<Probe>(j, "c");
         p->setActive(true);
         // Deactivation also goes from parent to child. Both components are disabled by now, so
         // teardown adds just OnDestroy and no second OnDisable.
         p->setActive(false);
         j.push_back("end");
     },
     {"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable", "p:OnDisable", "c:OnDisable", "end", "p:OnDestroy",
      "c:OnDestroy"}},
};

// The generator uses the case name in place of an index, giving names such as
// Node/Lifecycle.CallbacksComeInOrder/AddToActiveNode.
INSTANTIATE_TEST_SUITE_P(Node, Lifecycle, ::testing::ValuesIn(kLifecycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Node, RefReadsNullOnlyAfterDestructionAtEndOfFrame) {
    Journal journal;
    Engine engine;
    Node* node = Node::create("n");
    Ref<Node> nodeRef(node);
    Ref<Probe> probeRef(node->addComponent<Probe>(journal, "a"));
    // Read now, because the raw pointer must not be used once the tick has destroyed the node.
    // Nodes and components do not share ids either, as the next check shows.
    const int64_t id = node->instanceId();
    EXPECT_NE(id, probeRef->instanceId());

    Node::destroy(node);
    EXPECT_TRUE(nodeRef) << "still counts until the end of the frame";
    EXPECT_EQ(engine.findActiveNode("n"), node);
    engine.tick(kTick);
    EXPECT_FALSE(nodeRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(engine.findActiveNode("n"), nullptr);

    Node* again = Node::create("n");
    // The same name, and perhaps the same address, must not bring back an old id.
    EXPECT_NE(again->instanceId(), id);
}

TEST(Node, ComponentDestroyedAloneLeavesNode) {
    Journal journal;
    Engine engine;
    Node* node = Node::create("n");
    Ref<Probe> probe(node->addComponent<Probe>(journal, "a"));
    // Component destruction waits for the end of the frame too. With no tick before it, the
    // journal has no Start.
    Component::destroy(probe.get());
    engine.tick(kTick);
    EXPECT_FALSE(probe);
    EXPECT_EQ(node->componentCount(), 0u);
    EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable", "a:OnDisable", "a:OnDestroy"}));
}

TEST(Node, FindsDescendantsByPathAndKeepsSiblingOrder) {
    Engine engine;
    Node* canvas = Node::create("Canvas");
    Node* fit = Node::create("Fit", canvas);
    Node* low = Node::create("Low", fit);
    Node* high = Node::create("High", fit);
    high->setActive(false);

    // find takes a path relative to the node it is called on, so "Canvas" is left out, while
    // path() below starts at the root.
    EXPECT_EQ(canvas->find("Fit/Low"), low);
    EXPECT_EQ(canvas->find("Fit/High"), high) << "inactive nodes are found by path";
    EXPECT_EQ(canvas->find("Fit/Missing"), nullptr);
    EXPECT_EQ(canvas->find(""), nullptr);
    EXPECT_EQ(low->path(), "Canvas/Fit/Low");

    EXPECT_EQ(low->siblingIndex(), 0);
    // Low moves from index 0 to 1 behind High, and setSiblingIndex(0) puts it back in front.
    low->setAsLastSibling();
    EXPECT_EQ(fit->child(0), high);
    EXPECT_EQ(low->siblingIndex(), 1);
    low->setSiblingIndex(0);
    EXPECT_EQ(fit->child(0), low);

    Node* other = Node::create("Other", canvas);
    low->setParent(other);
    EXPECT_EQ(fit->childCount(), 1u);
    EXPECT_EQ(canvas->find("Other/Low"), low);
}

TEST(Node, RefusesToMoveUnderItself) {
    Engine engine;
    LogCapture log;
    Node* a = Node::create("a");
    Node* b = Node::create("b", a);
    // Accepting this would close a loop between a and b with no root above it. A refused move
    // returns false and leaves the tree as it was.
    EXPECT_FALSE(a->setParent(b));
    EXPECT_FALSE(a->setParent(a));
    EXPECT_EQ(b->parent(), a);
    EXPECT_TRUE(log.contains(LogLevel::Error, "under itself"));
}

TEST(Node, ReparentingUnderInactiveParentDisables) {
    Journal journal;
    Engine engine;
    Node* hidden = Node::create("hidden");
    hidden->setActive(false);
    Node* n = Node::create("n");
    n->addComponent<Probe>(journal, "a");
    // Moving changes the inherited state at once, without a tick. The node's own flag stays on, so
    // setParent(nullptr) makes it a root and enables the component again, with no second Awake.
    n->setParent(hidden);
    EXPECT_FALSE(n->activeInHierarchy());
    n->setParent(nullptr);
    EXPECT_TRUE(n->activeInHierarchy());
    EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable", "a:OnDisable", "a:OnEnable"}));
}

TEST(Node, TreeChangesInsideCallbacksAreSafe) {
    Journal journal;
    Engine engine;
    Node* parent = Node::create("p");
    Node* first = Node::create("first", parent);
    Node* second = Node::create("second", parent);
    auto* a = first->addComponent<Probe>(journal, "first");
    second->addComponent<Probe>(journal, "second");

    // Deactivating the parent disables "first", whose OnDisable destroys its
    // sibling and adds a new child: the walk must neither crash nor skip
    // "second", which still exists until the end of the frame.
    a->onDisable = [&] {
        Node::destroy(second);
        Node::create("late", parent)->addComponent<Probe>(journal, "late");
    };
    parent->setActive(false);
    // "late" has no entries: its parent was already inactive when the probe was added, so its
    // Awake is held back.
    EXPECT_EQ(journal, (Journal{"first:Awake", "first:OnEnable", "second:Awake", "second:OnEnable",
                                "first:OnDisable", "second:OnDisable"}));
    // The hook uses second, which the tick is about to destroy, so it is removed first. The two
    // children left are "first" and "late".
    a->onDisable = nullptr;
    engine.tick(kTick);
    EXPECT_EQ(parent->childCount(), 2u);

    // Reactivating from inside OnDisable: the later state wins.
    journal.clear();
    parent->setActive(true);
    a->onDisable = [&] { parent->setActive(true); };
    parent->setActive(false);
    // The hook refers to the local parent, whose lifetime ends before the engine's destructor
    // runs; left in place, it would be called by the OnDisable of teardown.
    a->onDisable = nullptr;
    EXPECT_TRUE(parent->activeInHierarchy());
    EXPECT_TRUE(a->isActiveAndEnabled());
    EXPECT_TRUE(parent->find("late")->getComponent<Probe>()->isActiveAndEnabled());
}

TEST(Node, DestroyingDuringUpdateWalkSkipsTheRest) {
    Journal journal;
    Engine engine;
    auto* a = Node::create("a")->addComponent<Probe>(journal, "a");
    auto* b = Node::create("b")->addComponent<Probe>(journal, "b");
    // This tick gets both Starts done, so that after the clear the journal holds just the frame
    // under test.
    engine.tick(kTick);
    a->onUpdate = [b] { Node::destroy(b->node()); };
    journal.clear();
    engine.tick(kTick);
    // "b" stands behind "a" in the walk and is already marked when its turn comes, so it gets
    // neither Update nor LateUpdate, just its teardown at the end of the tick.
    EXPECT_EQ(journal, (Journal{"a:Update", "a:LateUpdate", "b:OnDisable", "b:OnDestroy"}));
}

TEST(Node, PauseReachesLiveComponents) {
    Journal journal;
    Engine engine;
    Node::create("a")->addComponent<Probe>(journal, "a");
    Node* hidden = Node::create("b");
    hidden->addComponent<Probe>(journal, "b");
    // The component of "b" has had its Awake but is now disabled, so neither pause call reaches
    // it. That of "a" gets both, although no tick has given it a Start yet.
    hidden->setActive(false);
    journal.clear();
    engine.setApplicationPaused(true);
    engine.setApplicationPaused(false);
    EXPECT_EQ(journal, (Journal{"a:PauseTrue", "a:PauseFalse"}));
}

} // namespace
