/*
 * Connects one cover row's nodes to the hall's actions. wire() gives each touch target a callback
 * that shares ownership of the row, while the row refers to its holder and the hall through Ref
 * and checks them before acting on them. Expanding and collapsing both go through reshape(), so
 * the arrows and the description's height stay in step.
 */
#include "screens/HallCoverRow.h"

#include "core/Book.h"
#include "core/CoverKit.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/UIHall.h"
#include "ui/framework/WindowParts.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

// The row's touch callbacks hold the row; the row goes when its nodes do.
void onTap(const Ref<Node>& node, const std::shared_ptr<HallCoverRow>& row, void (*action)(HallCoverRow&)) {
    // The row is captured by value as a shared pointer, so it lives at least as long as the
    // callback, even if whoever created it lets go.
    if (Node* target = node.get())
        Tool::GetTouch(target, true)->end = [row, action](PointerEvent&) { action(*row); };
}

} // namespace

std::shared_ptr<const Sprite> HallCoverRow::coverPlaceholder() {
    if (Resources::locate(placeholderPicture, {".png", ".jpg"}))
        if (auto sprite = Resources::loadSprite(placeholderPicture))
            return sprite;
    // The paper tone of the hall's cards, so a cover being decoded reads as an empty card.
    static const auto s_neutral = [] {
        // Four pixels of four bytes each. The loop writes the first three bytes of each pixel, and
        // the fourth keeps 0xFF, fully opaque.
        std::vector<uint8_t> pixels(16, 0xFF);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = 0xE4;
            pixels[i + 1] = 0xDF;
            pixels[i + 2] = 0xD7;
        }
        // Built on the first call that finds no picture, then shared by all later ones.
        auto texture = std::make_shared<const Texture>(2, 2, std::move(pixels), "cover-placeholder");
        return std::make_shared<const Sprite>("placeholder", texture, PixelRect{0, 0, 2, 2});
    }();
    return s_neutral;
}

HallCoverRow::HallCoverRow(CoverKit* kit, std::shared_ptr<Book> book, UIHall* hall)
    : m_kit(kit)
    , m_book(std::move(book))
    , m_hall(hall) {
    assert(kit && m_book && hall);
}

// Static and given the shared pointer, because the callbacks need to own the row and a plain this
// could not provide that.
void HallCoverRow::wire(const std::shared_ptr<HallCoverRow>& row) {
    const CoverKit* kit = row->kit();
    onTap(kit->expand_arrow, row, [](HallCoverRow& self) { self.expand(); });
    onTap(kit->shrink_arrow, row, [](HallCoverRow& self) { self.collapse(); });
    onTap(kit->node(), row, [](HallCoverRow& self) {
        if (UIHall* hall = self.m_hall.get())
            hall->showBookDetail(self);
    });
    onTap(kit->btn_play, row, [](HallCoverRow& self) {
        if (UIHall* hall = self.m_hall.get())
            hall->openReader(self.m_book);
    });
}

void HallCoverRow::expand() {
    Debug::Log("展开");
    reshape(Shape::Expanded);
}

void HallCoverRow::collapse() {
    Debug::Log("收起");
    reshape(Shape::Collapsed);
}

void HallCoverRow::reshape(Shape shape) {
    CoverKit* kit = m_kit.get();
    UIHall* hall = m_hall.get();
    if (!kit || !hall)
        return;
    const bool expanded = shape == Shape::Expanded;
    WindowParts::setShown(kit->expand_arrow, !expanded);
    WindowParts::setShown(kit->shrink_arrow, expanded);
    const float growth = expanded ? m_expandAmount : 0;
    if (Text* desc = kit->desc.get()) {
        // The description is 107 units high when collapsed and 107 + 350 = 457 when expanded.
        RectTransform::of(desc->node())->setSizeWithCurrentAnchors(Axis::Vertical, descHeight + growth);
        // Starts again from the book's full description, not the text on screen, so words cut
        // while collapsed can return.
        hall->SetTextWithEllipsis(desc, m_book->desc);
    }
}

void HallCoverRow::placeChapter(const CoverKit& kit) {
    const Text* title = kit.bookName.get();
    RectTransform* chapter = kit.chapter ? RectTransform::of(kit.chapter->node()) : nullptr;
    if (!title || !chapter)
        return;
    // The title's top in the row: its place in its box plus the box's place.
    const Node* row = chapter->node()->parent();
    // Adds up the offsets from the title to the row. A title at -20 in a box at -30 gives -50;
    // with 40 of lines the label goes to -50 - 40 - 44 = -134.
    float titleTop = 0;
    for (const Node* node = title->node(); node && node != row; node = node->parent())
        titleTop += RectTransform::of(node)->anchoredPosition().y;
    const float lines = std::min(title->preferredHeight(), RectTransform::of(title->node())->size().y);
    chapter->setAnchoredPosition({chapter->anchoredPosition().x, titleTop - lines - chapterBelowTitle});
}

// Returns a reference to a member, valid only while this row lives.
const Tool::Touch::PointerCallback::Function& HallCoverRow::detailPlayCallback() {
    if (!m_detailPlay) {
        // Captures the hall and the book but not the row: the row stores this function, and a
        // shared pointer back to itself would keep it alive for ever.
        m_detailPlay = [hall = m_hall, book = m_book](PointerEvent&) {
            UIHall* window = hall.get();
            if (!window)
                return;
            WindowParts::setShown(window->book_detail_panel, false);
            window->openReader(book);
        };
    }
    return m_detailPlay;
}
