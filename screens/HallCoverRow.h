#pragma once

#include "engine/core/Object.h"
#include "ui/widgets/Touch.h"

#include <memory>

class CoverKit;
class Sprite;
class UIHall;
struct Book;

// One cover row of the hall with what its callbacks need: the row's holder,
// its book, the hall, and how far expanding grows the description.
class HallCoverRow {
public:
    // The collapsed description's height in UI units; expanding adds
    // expandAmount to it.
    static constexpr float descHeight = 107;
    static constexpr float defaultExpandAmount = 350;
    // The room from the title's last line to the middle of the progress label.
    static constexpr float chapterBelowTitle = 44;

    // What a cover shows while its picture is decoded: the catalogue's
    // "cover/placeholder" picture when the assets have one, else a plain neutral tone.
    static constexpr const char* placeholderPicture = "cover/placeholder";
    static std::shared_ptr<const Sprite> coverPlaceholder();

    HallCoverRow(CoverKit* kit, std::shared_ptr<Book> book, UIHall* hall);

    CoverKit* kit() const { return m_kit.get(); }
    const std::shared_ptr<Book>& book() const { return m_book; }

    // Wires the row's arrows, the row itself and its play button.
    static void wire(const std::shared_ptr<HallCoverRow>& row);

    // Puts the progress label under the title's lines as laid out, so that
    // a one-line title leaves no gap above it.
    static void placeChapter(const CoverKit& kit);

    void expand();
    void collapse();
    // The detail panel's play button for this row's book: made on the
    // first call and the same function on every later one.
    const Tool::Touch::PointerCallback::Function& detailPlayCallback();

private:
    enum class Shape { Collapsed, Expanded };

    void reshape(Shape shape);

    Ref<CoverKit> m_kit;
    std::shared_ptr<Book> m_book;
    Ref<UIHall> m_hall;
    float m_expandAmount = defaultExpandAmount;
    Tool::Touch::PointerCallback::Function m_detailPlay;
};
