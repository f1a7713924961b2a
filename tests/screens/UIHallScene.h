#pragma once

#include "core/Book.h"
#include "core/BookManager.h"
#include "core/CoverKit.h"
#include "core/IGlobal.h"
#include "economy/UserData.h"
#include "engine/core/Node.h"
#include "engine/device/UrlOpener.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "platform/Native.h"
#include "platform/NativeSender.h"
#include "screens/UIHall.h"
#include "screens/UIRead.h"
#include "screens/UIShop.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/AppflyerManagerRecordingSdk.h"
#include "tests/platform/FakeHost.h"
#include "tests/ui/framework/WindowScene.h"

#include <memory>
#include <string>
#include <vector>

// The hall opened from its real template, as start-up opens it, over a small
// catalogue of its own: a 40-chapter book whose description needs more than
// its box, with three categories, and a 5-chapter book with a one-line
// description and none. The save starts empty; the host, the analytics SDK
// and the URL opener record what the hall hands them.
class UIHallScene : public WindowScene {
public:
    static constexpr const char* longDescription =
        "When the harbour lantern of Saltmere goes dark for the first time in a hundred years, "
        "seventeen-year-old Wren Calloway inherits a job nobody wants: keeping the light. But the lantern "
        "does not burn oil, the ships it guides are not all from this world, and somebody in town wants it "
        "to stay dark.";
    static constexpr const char* shortDescription = "A short tale.";

    void SetUp() override {
        WindowScene::SetUp();
        IGlobal::uuid = "uuid-1";
        UserData::recharge = UserData::takeFreeTicket = UserData::consumeTicket = 0;
        NativeSender::Init();
        Native::Init();
        UrlOpener::setRecorder([this](const std::string& url) { opened.push_back(url); });
        longBook = addBook(1, "The Lantern Keeper", longDescription, 40, {"Fantasy", "Mystery", "Adventure"},
                           "cover/saltmere");
        shortBook = addBook(2, "Letters", shortDescription, 5, {}, "cover/orchard");
        log.clear();
    }
    void TearDown() override { UrlOpener::setRecorder({}); }

    static std::shared_ptr<Book> addBook(int32_t id, std::string name, std::string desc, int32_t maxChapter,
                                         std::vector<std::string> categories, std::string cover) {
        auto book = std::make_shared<Book>();
        book->id = id;
        book->name = std::move(name);
        book->desc = std::move(desc);
        book->maxChapter = maxChapter;
        book->categoryArr = std::move(categories);
        book->coverName = std::move(cover);
        BookManager::books.push_back(book);
        return book;
    }

    // Opens the hall and runs its first frame.
    void openHall() {
        hall = dynamic_cast<UIHall*>(UIManager::OpenUI("UIHall"));
        ASSERT_TRUE(hall) << logText();
        step();
    }

    static CoverKit& rowOf(const std::shared_ptr<Book>& book) { return *book->coverKitInHall; }
    CoverKit& panel() const { return *hall->book_detail_panel->getComponent<CoverKit>(); }

    // Whether the reader is open on this book.
    static bool readerOpenedWith(const std::shared_ptr<Book>& book) {
        const UIRead* reader = UIManager::GetWindow<UIRead>();
        const auto session = reader ? reader->session().lock() : nullptr;
        return session && session->book() == book;
    }

    // Whether the shop is open with the hall's ticket icon and balance text.
    bool shopOpenedWithTheBalance() const {
        const UIShop* shop = UIManager::GetWindow<UIShop>();
        return shop && shop->flyToTarget.get() == hall->fly_to_icon.get() &&
               shop->numberTarget.get() == hall->money_text.get();
    }

    float sideBarX() const { return RectTransform::of(hall->side_bar.get())->anchoredPosition().x; }

    std::string logText() const {
        std::string text;
        for (const auto& line : log.lines())
            text += line.text + "\n";
        return text;
    }

    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : sdk.events)
            names.push_back(event.name);
        return names;
    }

    AppTestState state;
    FakeHost host;
    AppflyerManagerRecordingSdk sdk;
    std::vector<std::string> opened;
    std::shared_ptr<Book> longBook;
    std::shared_ptr<Book> shortBook;
    Ref<UIHall> hall;
};
