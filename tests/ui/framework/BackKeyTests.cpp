#include "engine/ui/KeyInput.h"
#include "tests/ui/framework/ProbeWindows.h"
#include "tests/ui/framework/WindowScene.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIWait.h"

namespace {

class BackKeyTest : public WindowScene {
protected:
    void SetUp() override {
        WindowScene::SetUp();
        UIPrefabDic::UIPrefabs["ProbeWindow"] = "Test/Probe";
        UIPrefabDic::UIPrefabs["ProbeChild"] = "Test/Child";
        UIPrefabDic::UIPrefabs["KeptWindow"] = "Test/Kept";
    }

    void press(Key key) {
        KeyInput::press({key});
        step();
    }
};

// Windows close topmost first, whatever order they were opened in: the probe
// window's template puts it on the High layer, above the child opened after
// it on the Middle layer.
TEST_F(BackKeyTest, EscapeAndBackCloseTheTopmostWindowFirst) {
    UIManager::OpenUI<ProbeWindow>();
    UIManager::OpenUI<ProbeChild>();
    UIManager::OpenUI<KeptWindow>({}, {}, UIRoot::GetCanvas(CanvasLevel::High));
    step();
    press(Key::Escape);
    EXPECT_FALSE(UIManager::GetWindow<KeptWindow>());
    EXPECT_TRUE(UIManager::GetWindow<ProbeWindow>());
    press(Key::Back);
    EXPECT_FALSE(UIManager::GetWindow<ProbeWindow>());
    EXPECT_TRUE(UIManager::GetWindow<ProbeChild>());
    // Keys other than Escape and Back close nothing.
    press(Key::PageDown);
    EXPECT_TRUE(UIManager::GetWindow<ProbeChild>());
    press(Key::Escape);
    EXPECT_FALSE(UIManager::GetWindow<ProbeChild>());
    press(Key::Escape);
}

// The alert is modal: Escape is its Cancel, or its one button, and it lets no
// key through to the window beneath. The wait overlay blocks every key.
TEST_F(BackKeyTest, OverlaysTakeTheKeysFromTheWindowsBeneath) {
    struct Case {
        const char* name;
        bool showCancel;
        Key key;
        bool alertOpenAfter;
        int actionRuns;
    };
    for (const Case& c : {Case{"one button, Escape", false, Key::Escape, false, 1},
                          Case{"two buttons, Escape", true, Key::Escape, false, 0},
                          Case{"two buttons, Back", true, Key::Back, false, 0},
                          Case{"two buttons, PageDown", true, Key::PageDown, true, 0}}) {
        SCOPED_TRACE(c.name);
        UIManager::OpenUI<ProbeWindow>();
        int runs = 0;
        UIAlert::ShowAlert("Unlock this chapter?", c.showCancel, [&] { ++runs; });
        step();
        press(c.key);
        EXPECT_EQ(UIManager::GetWindow<UIAlert>() != nullptr, c.alertOpenAfter);
        EXPECT_EQ(runs, c.actionRuns);
        EXPECT_TRUE(UIManager::GetWindow<ProbeWindow>());
        UIManager::CloseUI<UIAlert>();
        step();
    }

    WaitManager::StartWait();
    step();
    press(Key::Escape);
    EXPECT_TRUE(UIManager::GetWindow<UIWait>());
    EXPECT_TRUE(UIManager::GetWindow<ProbeWindow>());
}

TEST(KeyNames, ReadTheKeysTheAppActsOn) {
    EXPECT_EQ(KeyInput::parse("Escape")->key, Key::Escape);
    EXPECT_EQ(KeyInput::parse("End")->key, Key::End);
    EXPECT_EQ(KeyInput::parse("L")->key, Key::Listen);
    const auto shifted = KeyInput::parse("Shift+Space");
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->key, Key::Space);
    EXPECT_TRUE(shifted->shift);
    for (const char* bad : {"", "escape", "Shift+", "F1", "Space ", "l"})
        EXPECT_FALSE(KeyInput::parse(bad)) << bad;
}

} // namespace
