/*
 * Checks that a failed attempt to open a link or a mail ends in an alert that names the address.
 * Both tests clear the recorder and point UrlOpener at a program that does not exist, so the
 * opening really fails. UrlOpener's command is set through static calls and outlives a test, so
 * each one puts the default back at its end.
 */
#include "engine/ui/Text.h"
#include "tests/screens/UIHallScene.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UiSettings.h"
#include "ui/framework/WindowParts.h"
#include "ui/widgets/HyperlinkText.h"

#include <gtest/gtest.h>

namespace {

using UIHallOpenFailureTest = UIHallScene;

// Without a program to open links and mail, the user is told so, with the
// address to use instead.
TEST_F(UIHallOpenFailureTest, ALinkOrMailTheSystemCannotOpenSaysSoWithTheAddress) {
    UrlOpener::setRecorder({});
    UrlOpener::setCommand("/nonexistent/velnor-opener");
    openHall();
    tap(hall->btn_sidebar.get());
    // Ten frames are more than the menu's slide takes, so its buttons are in place.
    step(10);
    struct Case {
        Ref<Node> button;
        const char* address;
    };
    tap(hall->btn_terms.get());
    for (const Case& c : {Case{hall->terms_panel_btn_privacy, UiSettings::privacyUrl},
                          Case{hall->btn_feedback, UiSettings::supportEmail}}) {
        SCOPED_TRACE(c.address);
        // The feedback button is on the menu, under the terms panel that the first case needed, so
        // the panel is hidden before the tap.
        if (c.button == hall->btn_feedback)
            WindowParts::setShown(hall->terms_panel, false);
        tap(c.button.get());
        step();
        UIAlert* alert = UIManager::GetWindow<UIAlert>();
        ASSERT_TRUE(alert);
        EXPECT_NE(alert->content->text().find(c.address), std::string::npos) << alert->content->text();
        // Closed in each round, so that the next one finds an alert of its own and not this one.
        UIManager::CloseUI<UIAlert>();
        step();
    }
    UrlOpener::setCommand(UrlOpener::defaultCommand);
}

TEST_F(UIHallOpenFailureTest, TheAboutPanelsWritersLinkWithoutAMailProgramShowsItsAddress) {
    UrlOpener::setRecorder({});
    UrlOpener::setCommand("/nonexistent/velnor-opener");
    openHall();
    WindowParts::setShown(hall->about, true);
    // The panel gets a frame after being shown, before the link's boxes are used to aim the click.
    step();
    std::vector<HyperlinkText*> links;
    hall->about->getComponentsInChildren(links, true);
    // The checks on the counts come first because the lines below index into both lists.
    ASSERT_EQ(links.size(), 1u);
    ASSERT_FALSE(links[0]->links().empty());
    EXPECT_TRUE(links[0]->clickAt(links[0]->links()[0].boxes.at(0).center()));
    step();
    UIAlert* alert = UIManager::GetWindow<UIAlert>();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->content->text().find("writers@velnor.app"), std::string::npos) << alert->content->text();
    UrlOpener::setCommand(UrlOpener::defaultCommand);
}

} // namespace
