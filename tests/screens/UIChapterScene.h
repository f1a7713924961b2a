#pragma once

#include "core/ChapterKit.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "screens/UIChapter.h"
#include "screens/UIUnlock.h"
#include "tests/screens/UIReadScene.h"
#include "ui/framework/UIAlert.h"

#include <memory>
#include <string>
#include <vector>

// The reader with its chapter list and unlock dialog, opened as a reader's
// user opens them: the list from the bar's chapter button, the dialog from a
// lock mark.
class UIChapterScene : public UIReadScene {
protected:
    // Opens the list from the reader's bar and runs its first frame.
    void openList() {
        // A slide of the bar still running ends first.
        seconds(0.3);
        if (!reader->bottom_bar->activeSelf()) {
            tap(reader->scroll_view->node());
            seconds(0.3);
        }
        tap(reader->btn_choose_chapter.get());
        step();
        list = UIManager::GetWindow<UIChapter>();
        ASSERT_TRUE(list) << logText();
    }
    ChapterKit& listRow(const std::shared_ptr<Book>& book, int32_t id) const {
        return *list->rowOf(*book->chapters[static_cast<size_t>(id - 1)]);
    }
    Node* rowNode(const std::shared_ptr<Book>& book, int32_t id) const { return listRow(book, id).node(); }
    // Taps the lock mark of the chapter's row and runs a frame.
    void tapMark(const std::shared_ptr<Book>& book, int32_t id) {
        tap(listRow(book, id).btn_unlock.get());
        step();
    }
    static UIUnlock* dialog() { return UIManager::GetWindow<UIUnlock>(); }
    static UIAlert* alert() { return UIManager::GetWindow<UIAlert>(); }
    static std::string alertText() { return alert() ? alert()->content->text() : std::string("<none>"); }
    // Lets pop-in animations finish, so that taps land where buttons rest.
    void settle() { step(10); }

    // Whether the shop is open.
    bool shopAsked() const {
        const ComponentClass* shop = ComponentRegistry::instance().find("UIShop");
        return shop && UIManager::GetWindow(shop->type()) != nullptr;
    }
    // The ids in the book's saved "unlock" list.
    static std::vector<int32_t> unlockedIds(int32_t bookId) {
        const LocalSaveManager::Document* book = LocalSaveManager::queryOneBook(bookId);
        if (!book || !book->contains("unlock"))
            return {};
        return (*book)["unlock"].get<std::vector<int32_t>>();
    }

    static bool shown(const Component* part) { return part && part->node()->activeInHierarchy(); }
    static bool shown(const Ref<Node>& node) { return node && node->activeInHierarchy(); }

    Ref<UIChapter> list;
};
