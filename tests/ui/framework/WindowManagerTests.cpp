/*
 * Exercises the window manager from opening to destruction, with probe windows that write each
 * event into a global journal. Opening finds the template path by class name, creates the window,
 * calls ShowUI and then attaches it to a layer; Start follows on the next step. Closing takes the
 * window off the open list at once and leaves its destruction to the end of the frame, except for
 * a kept window, which is hidden and moved to a cache. The tests therefore read the journal, the
 * manager's lists and the Refs both before and after a step.
 */
#include "engine/core/SceneManager.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/DrawListBuilder.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiNode.h"
#include "tests/ui/framework/ProbeWindows.h"
#include "tests/ui/framework/WindowScene.h"
#include "ui/framework/MonoExtension.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

class WindowManagerTest : public WindowScene {
protected:
    void SetUp() override {
        WindowScene::SetUp();
        // The journal is global and outlives the windows, so lines from an earlier test would
        // otherwise stay in it.
        g_journal.clear();
        UIPrefabDic::UIPrefabs["ProbeWindow"] = "Test/Probe";
        UIPrefabDic::UIPrefabs["ProbeChild"] = "Test/Child";
        UIPrefabDic::UIPrefabs["KeptWindow"] = "Test/Kept";
    }

    // The ASSERT leaves only this helper, not the test that calls it. The position, scale and
    // rotation show that attaching resets whatever the template or the test had set.
    static void expectAttachedTo(const UIWindow* window, const Ref<Node>& layer) {
        ASSERT_TRUE(layer);
        EXPECT_EQ(window->node()->parent(), layer.get());
        const RectTransform* rect = RectTransform::of(window->node());
        EXPECT_EQ(rect->localPosition(), Vec2(0, 0));
        EXPECT_EQ(rect->localScale(), Vec2(1, 1));
        EXPECT_EQ(rect->localRotation(), 0.0f);
    }
};

TEST_F(WindowManagerTest, OpenShowsTheNewWindowThenAttachesItToItsLayer) {
    bool called = false;
    auto* window = UIManager::OpenUI<ProbeWindow>(Args{std::string("first")}, [&] { called = true; });
    ASSERT_TRUE(window);
    // The probe looks for its parent inside ShowUI, so this one line proves the order: shown
    // first, attached afterwards.
    EXPECT_THAT(g_journal, ElementsAre("show first unattached"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "调用ShowUI"));
    EXPECT_EQ(UIManager::GetWindow<ProbeWindow>(), window);
    // The template puts it on High and gives it an offset, a scale and a rotation.
    expectAttachedTo(window, UIRoot::m_TopCanvas);
    // The last child is drawn on top of its siblings.
    EXPECT_EQ(window->node()->siblingIndex(), static_cast<int>(UIRoot::m_TopCanvas->childCount()) - 1);
    window->lastCallback();
    EXPECT_TRUE(called) << "the callback reaches ShowUI unchanged";

    // The flag is still false although ShowUI has run; it is the step below, with Start, that sets
    // it.
    EXPECT_FALSE(window->m_IsShow);
    step();
    EXPECT_THAT(g_journal, ElementsAre("show first unattached", "start"));
    EXPECT_TRUE(window->m_IsShow);
}

TEST_F(WindowManagerTest, ANewWindowIsDrawnFromItsFirstFrameStepOn) {
    GlyphAtlas atlas{256};
    DrawListBuilder builder{atlas};
    DrawList list;
    const Canvas& canvas = *Canvas::of(UIRoot::m_TopCanvas.get());
    // Rebuilds the draw list and returns how many graphics it drew. The layer may hold graphics of
    // its own, so the checks compare with the count taken before opening.
    auto drawn = [&] {
        builder.build(canvas, list, 1080, 1920);
        return builder.drawnGraphics();
    };
    const size_t before = drawn();
    auto* window = UIManager::OpenUI<ProbeWindow>();
    RectTransform* panel = RectTransform::of(UiNode::create("panel", window->node()));
    panel->setSizeDelta({400, 300});
    panel->node()->addComponent<Image>();
    EXPECT_EQ(drawn(), before) << "not yet set up";

    step();
    EXPECT_TRUE(window->m_IsShow);
    // The panel's single Image makes the difference of one.
    EXPECT_EQ(drawn(), before + 1);

    UIManager::CloseUI<ProbeWindow>();
    // Ends the frame, so the first window is gone with its Image and the count can be compared
    // with the old one again.
    step();
    auto* again = UIManager::OpenUI<ProbeWindow>();
    RectTransform::of(UiNode::create("panel", again->node()))->node()->addComponent<Image>();
    EXPECT_EQ(drawn(), before) << "each new window waits for its own step";
}

TEST_F(WindowManagerTest, OpeningAnOpenClassReshowsAndReattachesThatWindow) {
    auto* window = UIManager::OpenUI<ProbeWindow>(Args{std::string("first")});
    step();
    RectTransform* rect = RectTransform::of(window->node());
    // Upsets the placement and the flag on purpose, so that the checks below see opening put them
    // right.
    rect->setLocalPosition({200, -300});
    rect->setLocalScale({0.8f, 0.8f});
    window->m_IsShow = false;

    EXPECT_EQ(UIManager::OpenUI<ProbeWindow>(Args{std::string("second")}), window);
    // The window is already on its layer, hence "attached", and there is no second "start" because
    // the component is the same one.
    EXPECT_THAT(g_journal, ElementsAre("show first unattached", "start", "show second attached"));
    EXPECT_EQ(openCount<ProbeWindow>(), 1u);
    EXPECT_TRUE(window->m_IsShow);
    expectAttachedTo(window, UIRoot::m_TopCanvas);
}

TEST_F(WindowManagerTest, AWindowClosedInTheFrameItOpenedNeverStarts) {
    // Held by a Ref and not a plain pointer, since the test goes on asking about it after its
    // destruction.
    Ref<ProbeWindow> window = UIManager::OpenUI<ProbeWindow>();
    UIManager::CloseUI<ProbeWindow>();
    EXPECT_EQ(UIManager::GetWindow<ProbeWindow>(), nullptr);
    EXPECT_TRUE(window) << "destruction waits for the end of the frame";
    step(2);
    EXPECT_FALSE(window);
    // The two spaces are right: the window was opened without arguments, so the text between them
    // is empty. No "start" appears, because the window was closed before its first step.
    EXPECT_THAT(g_journal, ElementsAre("show  unattached", "destroy"));

    const size_t lines = log.lines().size();
    UIManager::CloseUI<ProbeWindow>();
    EXPECT_EQ(log.lines().size(), lines) << "closing a class with no open window does nothing";
}

TEST_F(WindowManagerTest, ClosingTwiceClosesOnce) {
    auto* first = UIManager::OpenUI<ProbeWindow>();
    UIManager::CloseUI<ProbeWindow>();
    auto* second = UIManager::OpenUI<ProbeWindow>();
    // The first window is not destroyed until the step below, so the two addresses cannot match by
    // chance through reused memory.
    EXPECT_NE(first, second) << "a closed window is not reused";
    UIManager::CloseUI<ProbeWindow>();
    UIManager::CloseUI<ProbeWindow>();
    step();
    EXPECT_TRUE(UIManager::s_lisWindows.empty());
    // Three closes but two windows, so two "destroy" lines: the repeated close found nothing open.
    EXPECT_EQ(std::ranges::count(g_journal, "destroy"), 2);
}

TEST_F(WindowManagerTest, AKeptWindowIsHiddenOnCloseAndRevivedOnOpen) {
    Ref<KeptWindow> window = UIManager::OpenUI<KeptWindow>(Args{std::string("first")});
    step();
    UIManager::CloseUI<KeptWindow>();
    // The second close must not put the window into the cache again, which the size of 1 below
    // confirms.
    UIManager::CloseUI<KeptWindow>();
    step(3);
    ASSERT_TRUE(window) << "a kept window is not destroyed";
    EXPECT_FALSE(window->node()->activeSelf());
    EXPECT_EQ(UIManager::GetWindow<KeptWindow>(), nullptr);
    EXPECT_EQ(UIManager::s_lisCacheWindows.size(), 1u);
    EXPECT_THAT(g_journal, ElementsAre("show first unattached", "start"));

    // Changed while hidden, to show that reviving resets the placement just as a first opening
    // does.
    RectTransform::of(window->node())->setLocalScale({2, 2});
    EXPECT_EQ(UIManager::OpenUI<KeptWindow>(Args{std::string("again")}), window.get());
    EXPECT_TRUE(window->node()->activeSelf());
    EXPECT_EQ(UIManager::GetWindow<KeptWindow>(), window.get());
    EXPECT_TRUE(UIManager::s_lisCacheWindows.empty());
    // A hidden window keeps its parent, so ShowUI now runs attached; it is not started a second
    // time.
    EXPECT_THAT(g_journal, ElementsAre("show first unattached", "start", "show again attached"));
    expectAttachedTo(window.get(), UIRoot::m_MidCanvas);
}

TEST_F(WindowManagerTest, WindowsAreFoundAndClosedByTheirExactClass) {
    auto* child = UIManager::OpenUI<ProbeChild>();
    ASSERT_TRUE(child);
    // ProbeChild derives from ProbeWindow, so a lookup that accepted subclasses would find it
    // here.
    EXPECT_EQ(UIManager::GetWindow<ProbeWindow>(), nullptr);
    UIManager::CloseUI<ProbeWindow>();
    EXPECT_EQ(UIManager::GetWindow<ProbeChild>(), child);

    auto* parent = UIManager::OpenUI<ProbeWindow>();
    ASSERT_NE(parent, nullptr);
    // Closes through the object itself, with a window of the base class open as well; only the
    // child may go.
    child->CloseUI();
    EXPECT_EQ(UIManager::GetWindow<ProbeChild>(), nullptr);
    EXPECT_EQ(UIManager::GetWindow<ProbeWindow>(), parent);
}

TEST_F(WindowManagerTest, OpensThatCannotFindAWindowGiveNone) {
    struct Case {
        const char* name;
        const char* dictionaryPath; // null: the class is not in the dictionary
        const char* expectedError;
    };
    const Case cases[] = {
        {"class missing from the dictionary", nullptr, "未找到ProbeWindow"},
        {"template missing", "Test/NoSuchTemplate", "Prefab/UI/Test/NoSuchTemplate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the errors of the case before, so that each case has to log its own.
        log.clear();
        UIPrefabDic::UIPrefabs.erase("ProbeWindow");
        if (c.dictionaryPath)
            UIPrefabDic::UIPrefabs["ProbeWindow"] = c.dictionaryPath;
        EXPECT_EQ(UIManager::OpenUI<ProbeWindow>(), nullptr);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.expectedError));
        EXPECT_TRUE(UIManager::s_lisWindows.empty());
        // ShowUI was not reached, so no half-made window has run any of its code.
        EXPECT_TRUE(g_journal.empty());
    }
    // The overload that takes a class name fails the same way for a name the dictionary does not
    // hold.
    EXPECT_EQ(UIManager::OpenUI("NoSuchWindowClass"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "未找到NoSuchWindowClass"));
}

TEST_F(WindowManagerTest, ATemplateWithoutTheWindowComponentGetsOneAdded) {
    // This template has no window component, so the manager adds one to the node it created and
    // then goes on as usual.
    UIPrefabDic::UIPrefabs["ProbeWindow"] = "Test/Bare";
    auto* window = UIManager::OpenUI<ProbeWindow>(Args{std::string("bare")});
    ASSERT_TRUE(window);
    EXPECT_TRUE(log.contains(LogLevel::Info, "没挂组件"));
    EXPECT_EQ(window->node()->name(), "Bare");
    EXPECT_THAT(g_journal, ElementsAre("show bare unattached"));
    expectAttachedTo(window, UIRoot::m_MidCanvas);
}

TEST_F(WindowManagerTest, TheLayerComesFromTheCallerOrTheTemplate) {
    Node* slot = Node::create("Slot", UIRoot::m_EffectCanvas.get());
    auto* window = UIManager::OpenUI<ProbeWindow>({}, {}, slot);
    ASSERT_TRUE(window);
    // A parent given by the caller wins over the layer named in the template, which is High for
    // this one.
    EXPECT_EQ(window->node()->parent(), slot);
    // Needed before the dictionary changes: a window still open would be shown again, and the new
    // template would not be loaded.
    UIManager::CloseUI<ProbeWindow>();

    UIPrefabDic::UIPrefabs["ProbeWindow"] = "Test/Lost";
    window = UIManager::OpenUI<ProbeWindow>();
    ASSERT_TRUE(window) << "a window whose layer does not exist still opens";
    EXPECT_EQ(window->node()->parent(), nullptr);
    // Level 7 matches no layer, so the error is logged and the window is left without a parent.
    EXPECT_TRUE(log.contains(LogLevel::Error, "CanvasLevel 7"));
}

TEST_F(WindowManagerTest, TheRootAndItsWindowsSurviveASceneLoad) {
    engine.scenes().registerScene("Other", [](Engine&) { Node::create("Scenery"); });
    Ref<ProbeWindow> window = UIManager::OpenUI<ProbeWindow>();
    engine.scenes().loadScene("Other");
    step(2);
    EXPECT_TRUE(window);
    // The layers are held by Refs, which turn false if the load destroys their nodes.
    EXPECT_TRUE(UIRoot::m_MidCanvas && UIRoot::m_TopCanvas && UIRoot::m_BottomCanvas &&
                UIRoot::m_EffectCanvas);
    EXPECT_EQ(UIManager::GetWindow<ProbeWindow>(), window.get());
}

TEST_F(WindowManagerTest, AWindowDestroyedBehindTheManagersBackIsForgotten) {
    Ref<ProbeWindow> window = UIManager::OpenUI<ProbeWindow>();
    Node::destroy(window->node());
    // Destruction waits for the end of the frame, yet the manager must already pass over the
    // window, or the next open would reuse a dying one.
    EXPECT_EQ(UIManager::GetWindow<ProbeWindow>(), nullptr);
    auto* fresh = UIManager::OpenUI<ProbeWindow>();
    EXPECT_NE(fresh, window.get());
    step();
    EXPECT_FALSE(window);
    // Only the fresh window is listed; the destroyed one has left no entry behind.
    EXPECT_EQ(UIManager::s_lisWindows.size(), 1u);
}

// Runs without the window fixture, so it sets up the engine, the resource roots and the UI root by
// itself.
TEST(UIRootTest, LayersStackLowMiddleHighEffect) {
    Engine engine;
    LogCapture log;
    Resources::setRoots(Resources::rootsFromEnvironment());
    UIRoot::Init();
    ASSERT_TRUE(UIRoot::m_BottomCanvas);
    const Node* fit = UIRoot::m_BottomCanvas->parent();
    const std::pair<CanvasLevel, Ref<Node>> layers[] = {{CanvasLevel::Low, UIRoot::m_BottomCanvas},
                                                        {CanvasLevel::Middle, UIRoot::m_MidCanvas},
                                                        {CanvasLevel::High, UIRoot::m_TopCanvas},
                                                        {CanvasLevel::Effect, UIRoot::m_EffectCanvas}};
    for (size_t i = 0; i < std::size(layers); ++i) {
        ASSERT_EQ(UIRoot::GetCanvas(layers[i].first), layers[i].second.get());
        EXPECT_EQ(layers[i].second->parent(), fit);
        // The array is in drawing order, so each layer's position in it must be its sibling index.
        EXPECT_EQ(layers[i].second->siblingIndex(), static_cast<int>(i))
            << "drawn in this order, bottom first";
        EXPECT_EQ(RectTransform::of(layers[i].second.get())->worldRect(),
                  RectTransform::of(fit)->worldRect());
    }
    EXPECT_EQ(RectTransform::of(fit)->worldRect(), RectTransform::of(Canvas::of(fit)->node())->worldRect());
    EXPECT_TRUE(UIRoot::UICamera);
    EXPECT_TRUE(UIRoot::m_BottomCanvas->root()->survivesSceneLoad());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(MonoExtensionTest, SetParent2ResetsPlacementAndKeepsWorldRotationOnlyWhenAsked) {
    Engine engine;
    Canvas* canvas = Canvas::create();
    Node* parent = UiNode::create("Parent", canvas->node());
    RectTransform::of(parent)->setLocalRotation(30);
    for (const bool worldPositionStays : {false, true}) {
        SCOPED_TRACE(worldPositionStays);
        Node* node = UiNode::create("Node", canvas->node());
        RectTransform* rect = RectTransform::of(node);
        rect->setLocalRotation(50);
        rect->setAnchoredPosition({120, 80});
        rect->setLocalScale({3, 3});
        MonoExtension::SetParent2(node, parent, worldPositionStays);
        EXPECT_EQ(node->parent(), parent);
        // The parent is turned by 30 degrees and the node by 50. Keeping the world rotation leaves
        // 50 - 30 = 20 locally; otherwise it is reset to 0. Position and scale are reset either
        // way.
        EXPECT_FLOAT_EQ(rect->localRotation(), worldPositionStays ? 20.0f : 0.0f);
        EXPECT_EQ(rect->localPosition(), Vec2(0, 0));
        EXPECT_EQ(rect->localScale(), Vec2(1, 1));
    }

    MonoExtension::DestroyChildren(parent);
    // Both rounds of the loop left their node under the parent, hence two children until the tick
    // ends the frame.
    EXPECT_EQ(parent->childCount(), 2u) << "children go at the end of the frame";
    engine.tick(1.0 / 30);
    EXPECT_EQ(parent->childCount(), 0u);
}

} // namespace
