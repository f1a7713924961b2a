/*
 * Drives the alert and the wait overlay on a live window scene: the tests open them through static
 * calls, advance frames, tap buttons, and read back the window list, the log and the actions that
 * ran. The open alert is looked up afresh through UIManager, since answering one may put another
 * on screen. The waiting alerts and WaitManager::haveWait are static state, which
 * WindowScene::SetUp resets before a test. Order matters within a test: buttons must rest before
 * they are tapped, and a closed window's object goes only at the end of a frame.
 */
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"
#include "tests/ui/framework/WindowScene.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIWait.h"
#include "ui/widgets/Touch.h"

#include <functional>
#include <gmock/gmock.h>

namespace {

class OverlayTest : public WindowScene {
protected:
    // Null when no alert is open, so buttonsShown and the reads of its text or buttons need one on
    // screen.
    static UIAlert* alert() { return UIManager::GetWindow<UIAlert>(); }

    // Lets the alert's pop-in animation finish, so that taps land where the buttons rest.
    void settle() { step(10); }

    // The alert's buttons, by whether each is shown: ok, ok_small, cancel.
    static std::vector<bool> buttonsShown() {
        const UIAlert* shown = alert();
        return {shown->btn_ok->activeSelf(), shown->btn_ok_small->activeSelf(),
                shown->btn_cancel->activeSelf()};
    }
};

TEST_F(OverlayTest, TheAlertShowsItsMessageInTheFormAsked) {
    // `buttons` is in the order buttonsShown returns: {false, true, true} is the two-button form,
    // with the small OK beside Cancel. `logged` need only be a part of the log line, as the second
    // row's "True]" shows.
    struct Case {
        std::string message;
        bool showCancel;
        std::vector<bool> buttons;
        const char* logged;
    };
    const Case cases[] = {
        {"Purchase successfully!",
         false,
         {true, false, false},
         "Alert ShowUI paramArr=[\"Purchase successfully!\", False]"},
        {"You have not enough tickets, buy tickets now?", true, {false, true, true}, "True]"},
        {"", true, {false, true, true}, "Alert ShowUI paramArr=[\"\", True]"},
        {"", false, {true, false, false}, "Alert ShowUI paramArr=[\"\", False]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + (c.showCancel ? " with Cancel" : ""));
        UIAlert::ShowAlert(c.message, c.showCancel);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->content->text(), c.message);
        EXPECT_EQ(buttonsShown(), c.buttons);
        EXPECT_TRUE(log.contains(LogLevel::Info, c.logged));
        EXPECT_EQ(openCount<UIAlert>(), 1u);
        EXPECT_EQ(alert()->node()->parent(), UIRoot::m_TopCanvas.get());
        // Closes the alert before the next row; the step lets the closed window go, so that
        // openCount finds just one again.
        alert()->cancel();
        step();
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0) << "the template loads cleanly";
}

// Nothing shown replaces a message or its action: each waits its turn, in
// the order shown, and is answered on its own.
TEST_F(OverlayTest, AlertsShownWhileOneIsOpenWaitTheirTurnEachWithItsAction) {
    std::vector<std::string> actions;
    // The name is captured by value because the action runs long after recording() has returned;
    // the list is captured by reference, so every action writes to the same one.
    const auto recording = [&](std::string name) { return [&actions, name] { actions.push_back(name); }; };
    UIAlert::ShowAlert("first", true, recording("first"));
    step();
    UIAlert::ShowAlert("second", false, recording("second"));
    UIAlert::ShowAlert("third", true, recording("third"));
    UIAlert::ShowAlert("Please unlock the previous chapters first");
    UIAlert::ShowAlert("Please unlock the previous chapters first");
    EXPECT_EQ(openCount<UIAlert>(), 1u);
    // Four alerts were shown after "first", but the repeated unlock message counts once: "second",
    // "third" and one unlock message wait.
    EXPECT_EQ(UIAlert::waitingCount(), 3u) << "a message without an action is not queued twice";
    EXPECT_EQ(alert()->content->text(), "first");

    settle();
    // The tap spends its own two frames, and by its end the next alert has taken over. That one is
    // left to settle again before its button is tapped.
    tap(alert()->btn_ok_small.get());
    EXPECT_EQ(alert()->content->text(), "second");
    EXPECT_EQ(buttonsShown(), (std::vector<bool>{true, false, false}));
    settle();
    tap(alert()->btn_ok.get());
    ASSERT_EQ(alert()->content->text(), "third");
    settle();
    tap(alert()->btn_cancel.get());
    EXPECT_EQ(alert()->content->text(), "Please unlock the previous chapters first");
    // The key goes straight to the alert's handler, without passing through KeyInput; on the
    // one-button form Back dismisses it.
    alert()->OnKey(KeyPress{Key::Back});
    step();

    // "third" is missing because it was cancelled, and the unlock message had no action to record.
    EXPECT_EQ(actions, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(UIAlert::waitingCount(), 0u);
}

TEST_F(OverlayTest, TheTwoButtonFormConfirmsOrCancels) {
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        int runs = 0;
        UIAlert::ShowAlert("Unlock this chapter?", true, [&] { ++runs; });
        settle();
        tap(confirm ? alert()->btn_ok_small.get() : alert()->btn_cancel.get());
        EXPECT_EQ(runs, confirm ? 1 : 0);
        EXPECT_EQ(alert(), nullptr);
        step();
    }
}

// Confirming runs the action while the alert is still open, then closes it;
// an alert the action shows, on this alert or on a new one after closing
// this, stays on screen until it is confirmed itself.
TEST_F(OverlayTest, AnAlertShownByAConfirmActionStaysOnScreen) {
    // `remaining` is the message still on screen after the first alert is confirmed, or null when
    // none should be.
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* remaining;
    };
    const Case cases[] = {
        {"nothing shown", [] {}, nullptr},
        {"shown again", [] { UIAlert::ShowAlert("second"); }, "second"},
        {"closed, then shown",
         [] {
             // Here the alert being confirmed is already gone when its action returns, so the
             // close that follows the action must not take the new alert instead.
             UIManager::CloseUI<UIAlert>();
             UIAlert::ShowAlert("after closing");
         },
         "after closing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool openWhileRunning = false;
        // Capturing by reference works because the action runs inside the tap below, while the
        // flag and the row are still in scope.
        UIAlert::ShowAlert("first", true, [&] {
            openWhileRunning = alert() != nullptr;
            c.action();
        });
        settle();
        tap(alert()->btn_ok_small.get());
        EXPECT_TRUE(openWhileRunning);
        step();
        if (!c.remaining) {
            EXPECT_EQ(alert(), nullptr);
            continue;
        }
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->content->text(), c.remaining);
        EXPECT_EQ(openCount<UIAlert>(), 1u);
        settle();
        // The remaining alert was shown without asking for Cancel, so its button is btn_ok, where
        // the first alert had btn_ok_small.
        tap(alert()->btn_ok.get());
        step();
        EXPECT_EQ(alert(), nullptr);
    }
}

TEST_F(OverlayTest, StartWaitOpensOneOverlayAndEndWaitClosesIt) {
    WaitManager::StartWait();
    // The Ref does not keep the overlay alive: it turns false once the window is destroyed, which
    // is how the check after EndWait tells destruction from mere removal from the list.
    Ref<UIWait> wait = UIManager::GetWindow<UIWait>();
    WaitManager::StartWait();
    EXPECT_EQ(openCount<UIWait>(), 1u);
    EXPECT_EQ(UIManager::GetWindow<UIWait>(), wait.get());
    EXPECT_TRUE(WaitManager::haveWait);

    WaitManager::EndWait();
    step();
    EXPECT_FALSE(wait);
    EXPECT_EQ(openCount<UIWait>(), 0u);
    EXPECT_FALSE(WaitManager::haveWait);

    // Sets the flag by hand with no overlay open, a state StartWait alone does not leave behind.
    WaitManager::haveWait = true;
    WaitManager::EndWait();
    EXPECT_FALSE(WaitManager::haveWait) << "cleared even when no overlay was open";
    EXPECT_TRUE(UIManager::s_lisWindows.empty());
}

TEST_F(OverlayTest, AnAlertEndsTheWaitAndALaterWaitOpensAgain) {
    WaitManager::StartWait();
    UIAlert::ShowAlert("Purchase failed,responseCode=7");
    // Checked without a step: the alert takes the wait overlay out of the manager within the call
    // itself.
    EXPECT_EQ(UIManager::GetWindow<UIWait>(), nullptr);
    EXPECT_FALSE(WaitManager::haveWait);

    WaitManager::StartWait();
    ASSERT_NE(UIManager::GetWindow<UIWait>(), nullptr);
    EXPECT_GT(UIManager::GetWindow<UIWait>()->node()->siblingIndex(), alert()->node()->siblingIndex())
        << "the newer overlay draws above the alert";
}

TEST_F(OverlayTest, TheWaitIconTurnsFiveDegreesClockwiseEveryFrame) {
    for (const double seconds : {1.0 / 30, 1.0 / 60, 0.5}) {
        SCOPED_TRACE(seconds);
        WaitManager::StartWait();
        const RectTransform* icon = RectTransform::of(UIManager::GetWindow<UIWait>()->icon.get());
        ASSERT_TRUE(icon);
        // One frame first, so that the measure starts from a turning icon and does not depend on
        // its initial rotation.
        engine.tick(seconds);
        const float first = icon->localRotation();
        // Ten frames at 5 degrees make 50, negative because clockwise. The total is the same
        // whether they last a sixth of a second or five seconds, so the turn depends on frames and
        // not on elapsed time.
        for (int i = 0; i < 10; ++i)
            engine.tick(seconds);
        EXPECT_FLOAT_EQ(icon->localRotation() - first, -50.0f);
        WaitManager::EndWait();
        step();
    }
}

TEST_F(OverlayTest, TheWaitOverlayBlocksTouchesToTheScreensBeneath) {
    Node* button = UiNode::create("Button", UIRoot::m_MidCanvas.get());
    RectTransform::of(button)->setSizeDelta({400, 200});
    button->addComponent<Image>();
    int clicks = 0;
    Tool::GetTouch(button, true)->end = [&](PointerEvent&) { ++clicks; };

    WaitManager::StartWait();
    step();
    tap(button);
    EXPECT_EQ(clicks, 0);

    WaitManager::EndWait();
    step();
    // The same tap now lands, which shows that the earlier zero came from the overlay and not from
    // a button out of reach.
    tap(button);
    EXPECT_EQ(clicks, 1);
}

} // namespace
