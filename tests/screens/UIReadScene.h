#pragma once

#include "core/Book.h"
#include "core/ChapterKit.h"
#include "core/GameData.h"
#include "economy/LocalSaveManager.h"
#include "economy/ReadingSession.h"
#include "economy/ThemeManager.h"
#include "economy/UserData.h"
#include "engine/core/Node.h"
#include "engine/res/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "screens/UIRead.h"
#include "tests/engine/device/TempFolder.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/AppflyerManagerRecordingSdk.h"
#include "tests/ui/framework/WindowScene.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The reader opened from its real template, as the hall opens it, on a book
// whose chapter texts the test writes: one text per chapter of the given
// length in characters (0: the chapter has no text). The save starts empty,
// the theme is black and the size medium; the analytics SDK records.
class UIReadScene : public WindowScene {
protected:
    void SetUp() override {
        WindowScene::SetUp();
        std::vector<std::filesystem::path> roots{chapters.path()};
        for (const auto& root : Resources::rootsFromEnvironment())
            roots.push_back(root);
        Resources::setRoots(roots);
        GameData::Init();
        UserData::recharge = UserData::takeFreeTicket = UserData::consumeTicket = 0;
        ThemeManager::themeColor = ThemeColor::BLACK;
        ThemeManager::chapterFontSizeLevel = FontSizeLevel::MEDIUM;
    }

    // A paragraph-broken text of exactly `length` ASCII characters.
    static std::string chapterText(int32_t id, size_t length) {
        std::string text;
        const std::string sentence = "Chapter " + std::to_string(id) + " goes on as the tide turns. ";
        for (int sentences = 1; text.size() < length; ++sentences)
            text += sentences % 10 == 0 ? sentence + "\n\n" : sentence;
        text.resize(length);
        return text;
    }

    std::shared_ptr<Book> makeBook(int32_t id, const std::vector<size_t>& lengths) {
        auto book = std::make_shared<Book>();
        book->id = id;
        book->name = "Book " + std::to_string(id);
        book->maxChapter = static_cast<int32_t>(lengths.size());
        book->chapterFolderName = "tale" + std::to_string(id);
        const std::filesystem::path folder = chapters / "books" / book->chapterFolderName;
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < lengths.size(); ++i)
            if (lengths[i] > 0)
                writeBytes(folder / (book->chapterFolderName + "_" + std::to_string(i + 1) + ".txt"),
                           chapterText(static_cast<int32_t>(i + 1), lengths[i]));
        return book;
    }

    // Opens the reader for the book and runs its first frame.
    void openReader(const std::shared_ptr<Book>& book) {
        reader = dynamic_cast<UIRead*>(UIManager::OpenUI("UIRead", Args{book}));
        ASSERT_TRUE(reader) << logText();
        step();
    }
    // Past the first start-position pass.
    void openAndSettle(const std::shared_ptr<Book>& book) {
        openReader(book);
        seconds(1.1);
    }
    void seconds(double s) { step(static_cast<int>(s / frame + 0.5)); }

    RectTransform* content() const { return RectTransform::of(reader->scroll_content.get()); }
    float offset() const { return content()->anchoredPosition().y; }
    // Moves the text as a scroll of the user would, and lets the view announce it.
    void scrollTo(float y) {
        content()->setAnchoredPosition({0, y});
        step();
    }
    // The chapter's row, laid out first when it is far from the view: the
    // reader lays out only the rows near it and estimates the others.
    ChapterKit& row(const std::shared_ptr<Book>& book, int32_t id) const {
        const Chapter& chapter = *book->chapters[static_cast<size_t>(id - 1)];
        if (!reader->rowOf(chapter)) {
            const ChapterExtent at = session().extent(chapter);
            reader->layOut(float(at.start), float(at.start + at.height));
        }
        return *reader->rowOf(chapter);
    }
    ReadingSession& session() const { return *reader->session().lock(); }
    // Where the chapter's row begins in the content, as laid out.
    int32_t startOf(const std::shared_ptr<Book>& book, int32_t id) const {
        row(book, id);
        return session().extent(*book->chapters[static_cast<size_t>(id - 1)]).start;
    }
    // The height of the text's visible rectangle.
    float visibleHeight() const { return session().visibleText().height; }
    // 0 when nothing is tracked or the reader is closed.
    int32_t tracked() const {
        const auto& chapter = reader ? session().trackedChapter() : nullptr;
        return chapter ? chapter->id : 0;
    }
    // The close button is on the title bar, which slides away with the bottom
    // bar: they are brought back first, as a tap on the text would.
    void close() {
        if (!reader->bottom_bar->activeSelf()) {
            reader->SliderAction(UIRead::slideSeconds, reader->bottom_bar.get(), true);
            seconds(0.3);
        }
        tap(reader->btn_close.get());
        step();
    }

    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : sdk.events)
            names.push_back(event.name);
        return names;
    }
    const AppflyerManagerRecordingSdk::Event* lastEvent(const std::string& name) const {
        for (auto it = sdk.events.rbegin(); it != sdk.events.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
    std::string logText() const {
        std::string text;
        for (const auto& line : log.lines())
            text += line.text + "\n";
        return text;
    }

    AppTestState state;
    AppflyerManagerRecordingSdk sdk;
    TempFolder chapters;
    Ref<UIRead> reader;
};
