#include "app/Backdrop.h"
#include "economy/CToolsUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/res/Resources.h"
#include "engine/ui/Image.h"
#include "platform/host/SynthesizedSpeech.h"
#include "screens/ReaderListen.h"
#include "screens/ReaderTheme.h"
#include "tests/screens/Contrast.h"
#include "tests/screens/UIChapterScene.h"
#include "ui/framework/ResLoader.h"
#include "ui/framework/UIPrefabDic.h"
#include "ui/framework/UIRoot.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Each window of the dictionary, with every part shown, and each of its texts
// against the colours behind it in the tree: windows added to the dictionary
// later are measured as soon as they are there.
TEST(TextContrast, EveryTextOfEveryWindowStandsOutFromWhatIsBehindIt) {
    Screen::setSize(1080, 1920);
    Engine engine;
    LogCapture log;
    Resources::setRoots(Resources::rootsFromEnvironment());
    UIPrefabDic::Init();
    UIRoot::Init();
    ASSERT_GE(UIPrefabDic::UIPrefabs.size(), 4u);
    std::string table;
    std::vector<Measured> measured;
    for (const auto& [windowClass, path] : UIPrefabDic::UIPrefabs) {
        SCOPED_TRACE(windowClass);
        Node* root = ResLoader::LoadFromAll("Prefab/UI/" + path, UIRoot::GetCanvas(CanvasLevel::Middle));
        ASSERT_TRUE(root);
        measureWindow(root, measured);
        EXPECT_FALSE(measured.empty());
        checkContrast(measured, "", table);
        measured.clear();
        Node::destroy(root);
        engine.tick(1.0 / 30);
    }
    if (std::getenv("VELNOR_CONTRAST_TABLE"))
        std::fputs(table.c_str(), stdout);
}

using ReaderThemeContrast = UIChapterScene;

// The reader, its chapter list and its unlock dialog paint their parts for
// the theme in code: in each theme, each of their texts against what is
// behind it, with the templates' floors.
TEST_F(ReaderThemeContrast, EveryThemeKeepsTheReadersTextsReadable) {
    std::string table;
    const auto speech = SynthesizedSpeech::create(engine, SynthesizedSpeech::Output::Silent);
    ASSERT_TRUE(speech);
    SpeechEngine::setCurrent(speech.get());
    const auto book = makeBook(1, {900, 900, 900, 900, 900});
    for (const ThemeColor theme : {ThemeColor::WHITE, ThemeColor::YELLOW, ThemeColor::BLACK}) {
        const std::string name = ReaderTheme::name(theme);
        SCOPED_TRACE(name);
        ThemeManager::themeColor = theme;
        openAndSettle(book);
        // The reader with its bars and font panel, then at a locked row, then the list,
        // then the dialog over it: each as the user sees it, since the
        // windows paint the rows they copy from hidden samples.
        const auto measureShown = [&](UIWindow* window, const char* state) {
            std::vector<Measured> measured;
            measureWindow(window->node(), measured, HiddenParts::Skipped);
            EXPECT_FALSE(measured.empty());
            checkContrast(measured, name + " " + state + " ", table);
        };
        tap(reader->btn_font.get());
        seconds(0.3);
        measureShown(reader.get(), "font-panel");
        tap(reader->btn_font.get());
        // Listening: the player over the bar and the sentence on its band.
        tap(reader->node()->getComponent<ReaderListen>()->btn_listen.get());
        seconds(2.0);
        measureShown(reader.get(), "listening");
        tap(reader->node()->getComponent<ReaderListen>()->btn_listen_play.get());
        scrollTo(float(startOf(book, 4)) - 400);
        seconds(0.3);
        measureShown(reader.get(), "locked-row");
        openList();
        measureShown(list.get(), "list");
        tapMark(book, 4);
        ASSERT_TRUE(dialog());
        settle();
        measureShown(dialog(), "dialog");
        UIManager::CloseUI<UIUnlock>();
        UIManager::CloseUI<UIChapter>();
        UIManager::CloseUI<UIRead>();
        step();
    }
    SpeechEngine::setCurrent(nullptr);
    if (std::getenv("VELNOR_CONTRAST_TABLE"))
        std::fputs(table.c_str(), stdout);
}

// The band behind the sentence read aloud lies under the text, in every theme.
TEST(TextContrast, TheSentenceReadAloudStaysReadableOnItsBand) {
    for (const ThemeColor theme : {ThemeColor::WHITE, ThemeColor::YELLOW, ThemeColor::BLACK}) {
        const ReaderTheme& colours = ReaderTheme::of(theme);
        EXPECT_GE(contrast(CToolsUtil::parseColorWithoutAlpha(colours.text),
                           CToolsUtil::parseColorWithoutAlpha(colours.listenHighlight)),
                  4.5)
            << ReaderTheme::name(theme);
    }
}

// The window shows the theme's background before the first screen is drawn,
// and beside the screens; it is the loading screen's and the hall's own.
TEST(TextContrast, TheWindowsBackgroundIsTheScreensBackground) {
    Screen::setSize(1080, 1920);
    Engine engine;
    Resources::setRoots(Resources::rootsFromEnvironment());
    for (const char* screen : {"Prefab/UI/Start/UIStart", "Prefab/UI/Hall/UIHall"}) {
        Node* root = ResLoader::LoadFromAll(screen);
        ASSERT_TRUE(root) << screen;
        const Image* background = root->getComponent<Image>();
        ASSERT_TRUE(background) << screen;
        EXPECT_EQ(background->color().toHex(), backdropColor.toHex()) << screen;
    }
}

} // namespace
