#pragma once

#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Hook.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MarkupPattern;

// One link of a text: the vertices of its characters in the rewritten text
// and its click boxes, one per line that the link's characters occupy.
struct LinkInfo {
    // First and last vertex of the link's characters (4 per UTF-16 unit).
    int32_t startIndex = 0;
    int32_t endIndex = 0;
    // The link's target.
    std::string name;
    // Local rectangles (origin at the text's pivot), lower-left corner and size.
    std::vector<Rect> boxes;
};

// A text whose links are written as tags: before layout the tags become
// colour tags and the link characters are noted; after layout their vertices
// become click boxes; a click on a box raises onHrefClick with the target.
// RichText and HyperlinkText differ in their pattern, colour and handler.
class LinkedText : public Text, public IPointerClickHandler {
    VELNOR_COMPONENT_FRIEND(LinkedText);

public:
    using HrefClickEvent = Hook<const std::string&>;

    // The rewrite: the text with every link as `colourTag` + link text +
    // "</color>"; fills `links` (boxes empty) in text order.
    static std::string GetOutputText(std::string_view text, const MarkupPattern& linkPattern,
                                     std::string_view colourTag, std::string& builder,
                                     std::vector<LinkInfo>& links);
    // Fills each link's boxes from the laid-out vertices.
    static void buildBoxes(std::vector<LinkInfo>& links, const std::vector<TextVertex>& vertices);

    HrefClickEvent& onHrefClick() { return m_OnHrefClick; }
    void setOnHrefClick(HrefClickEvent event) { m_OnHrefClick = std::move(event); }

    const std::string& outputText() const { return m_OutputText; }
    // The links with their boxes at the current layout.
    const std::vector<LinkInfo>& links();

    void onPointerClick(PointerEvent& event) override;
    // The first link whose box holds the local point raises the event; true if one did.
    bool clickAt(Vec2 localPoint);

    void setVerticesDirty() override;
    void populate(DrawContext& context) override;

protected:
    const std::string& layoutText() const override { return m_OutputText; }
    // Rewrites the stored text into m_OutputText and m_HrefInfos.
    virtual void rewrite() = 0;
    // Runs when the vertices of a new layout are known, before the boxes.
    virtual void placeOnVertices(const std::vector<TextVertex>& /*vertices*/) {}

    std::string m_OutputText;
    std::vector<LinkInfo> m_HrefInfos;
    HrefClickEvent m_OnHrefClick;

private:
    // Redoes the boxes (and pictures) when the layout changed since last time.
    void refreshFromLayout();

    uint64_t m_placedVersion = 0;
    Vec2 m_placedSize{-1, -1};
};
