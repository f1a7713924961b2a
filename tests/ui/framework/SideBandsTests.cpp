#include "engine/ui/Image.h"
#include "tests/ui/framework/WindowScene.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIWindow.h"

#include <gtest/gtest.h>

namespace {

// The bands beside the column of a wide window, as the root draws them.
class SideBandsTest : public WindowScene {
protected:
    Node* canvasNode() const { return UIRoot::m_MidCanvas->parent()->parent(); }
    const Image& band(const char* name) const { return *canvasNode()->find(name)->getComponent<Image>(); }
    Rect bandRect(const char* name) const { return RectTransform::of(band(name).node())->worldRect(); }
};

// A dim shown in the column dims the bands alike, from the column's edges to
// the window's, and they clear when it goes; a narrow window has no bands.
TEST_F(SideBandsTest, ADimShownInTheColumnDimsTheBandsBesideIt) {
    Screen::setSize(1280, 720);
    step();
    EXPECT_FALSE(band("BandLeft").enabled()) << "nothing dims yet";
    step();
    EXPECT_GT(engine.idleSeconds(), 0) << "settled bands let the window's loop sleep";

    UIAlert::ShowAlert("Not enough tickets");
    step();
    const Canvas* canvas = Canvas::of(canvasNode());
    const float windowWidth = 1280 / canvas->scaleFactor();
    for (const char* name : {"BandLeft", "BandRight"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(band(name).enabled());
        EXPECT_EQ(band(name).color().toHex(), Color(0, 0, 0, 0xA6 / 255.0f).toHex());
        EXPECT_FLOAT_EQ(bandRect(name).height, canvas->size().y);
    }
    EXPECT_LE(bandRect("BandLeft").xMin(), 0);
    EXPECT_FLOAT_EQ(bandRect("BandLeft").xMax(), canvas->left());
    EXPECT_FLOAT_EQ(bandRect("BandRight").xMin(), canvas->left() + Canvas::designWidth);
    EXPECT_GE(bandRect("BandRight").xMax(), windowWidth);

    WaitManager::StartWait();
    step();
    const float twoDims = 1 - (1 - 0xA6 / 255.0f) * (1 - 0x80 / 255.0f);
    EXPECT_NEAR(band("BandLeft").color().a, twoDims, 1e-4)
        << "dims over dims darken as they do in the column";

    WaitManager::EndWait();
    UIManager::CloseUI<UIAlert>();
    // Closed windows go at the end of the frame; the bands follow on the next.
    step(2);
    EXPECT_FALSE(band("BandLeft").enabled());
    EXPECT_FALSE(band("BandRight").enabled());

    Screen::setSize(1080, 1920);
    UIAlert::ShowAlert("Not enough tickets");
    step();
    EXPECT_FALSE(band("BandLeft").enabled()) << "no bands beside a phone-shaped window";
}

} // namespace
