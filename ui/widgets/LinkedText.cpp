/*
 * Rewrites link markup into colour tags with a list of links, then turns the laid-out vertices
 * into click boxes for them. Marking the vertices dirty runs the subclass's rewrite, which fills
 * m_OutputText and m_HrefInfos. The boxes come later: drawing, links() and clicks first go through
 * refreshFromLayout, which does work only when the version or the rectangle's size has changed.
 */
#include "ui/widgets/LinkedText.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/text/Utf16.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/MarkupPattern.h"

#include <algorithm>

VELNOR_COMPONENT(LinkedText, inherits<Text>(), event("onHrefClick", &LinkedText::m_OnHrefClick));

// Link positions count UTF-16 units, as the layout's vertices do; the pattern
// reports bytes, so the units are counted along as the text is copied.
std::string LinkedText::GetOutputText(std::string_view text, const MarkupPattern& linkPattern,
                                      std::string_view colourTag, std::string& builder,
                                      std::vector<LinkInfo>& links) {
    // The text must not be a view into the builder, which is emptied here before the text is read.
    builder.clear();
    links.clear();
    int32_t builderUnits = 0;
    auto append = [&](std::string_view part) {
        builder.append(part);
        builderUnits += utf16Length(part);
    };
    size_t copied = 0;
    linkPattern.forEachMatch(text, [&](const MarkupPattern::Match& match) {
        append(text.substr(copied, match.groups[0].begin - copied));
        append(colourTag);
        const std::string_view linkText = match.groups[2].in(text);
        LinkInfo link;
        // The colour tag has been counted by now, since its units take up vertices too. For "ab"
        // before a link "cd" and a 15-unit tag, builderUnits is 17, so the link runs from vertex
        // 68 to (17 + 2) * 4 - 1 = 75.
        link.startIndex = builderUnits * 4;
        link.endIndex = (builderUnits + utf16Length(linkText)) * 4 - 1;
        link.name = std::string(match.groups[1].in(text));
        links.push_back(std::move(link));
        append(linkText);
        append("</color>");
        copied = match.groups[0].end;
    });
    // No link follows the tail, so its units need no counting.
    builder.append(text.substr(copied));
    return builder;
}

void LinkedText::buildBoxes(std::vector<LinkInfo>& links, const std::vector<TextVertex>& vertices) {
    const auto count = static_cast<int32_t>(vertices.size());
    for (LinkInfo& link : links) {
        link.boxes.clear();
        // The layout may hold fewer vertices than the text asks for; a link that starts beyond
        // them keeps an empty box list and cannot be clicked.
        if (link.startIndex >= count)
            continue;
        const TextVertex& first = vertices[static_cast<size_t>(link.startIndex)];
        Vec2 min{first.x, first.y};
        Vec2 max = min;
        for (int32_t i = link.startIndex; i < link.endIndex && i < count; ++i) {
            const TextVertex& vertex = vertices[static_cast<size_t>(i)];
            // Within a line x does not fall below the box's left edge, so a vertex further left
            // means the link has wrapped. With a box from x 40 to 90 and a next vertex at x 0, the
            // first box is closed and a new one starts at 0.
            if (vertex.x < min.x) {
                link.boxes.push_back(Rect::fromMinMax(min, max));
                min = max = {vertex.x, vertex.y};
                continue;
            }
            min = {std::min(min.x, vertex.x), std::min(min.y, vertex.y)};
            max = {std::max(max.x, vertex.x), std::max(max.y, vertex.y)};
        }
        link.boxes.push_back(Rect::fromMinMax(min, max));
    }
}

const std::vector<LinkInfo>& LinkedText::links() {
    refreshFromLayout();
    return m_HrefInfos;
}

void LinkedText::setVerticesDirty() {
    Text::setVerticesDirty();
    rewrite();
}

// The refresh comes first so that subclasses have placed their pictures by the time the text is
// drawn.
void LinkedText::populate(DrawContext& context) {
    refreshFromLayout();
    Text::populate(context);
}

void LinkedText::onPointerClick(PointerEvent& event) {
    if (const RectTransform* rect = rectTransform())
        clickAt(HitTest::screenToLocal(*rect, event.position));
}

bool LinkedText::clickAt(Vec2 localPoint) {
    refreshFromLayout();
    for (const LinkInfo& link : m_HrefInfos)
        for (const Rect& box : link.boxes)
            if (box.contains(localPoint)) {
                m_OnHrefClick.invoke(link.name);
                return true;
            }
    return false;
}

// The vertices change with every marking (which bumps the version) and with
// the rectangle's size; the layout follows both.
void LinkedText::refreshFromLayout() {
    const RectTransform* rect = rectTransform();
    const Vec2 size = rect ? rect->rect().size() : Vec2{};
    // m_placedSize starts at (-1, -1), which no ordinary size equals, so the first call gets
    // through whatever the version is.
    if (m_placedVersion == version() && m_placedSize == size)
        return;
    // A new size is a new layout, as a marking would be: pictures are found again.
    if (m_placedVersion == version())
        rewrite();
    m_placedVersion = version();
    m_placedSize = size;
    const std::vector<TextVertex> laidOut = vertices();
    placeOnVertices(laidOut);
    buildBoxes(m_HrefInfos, laidOut);
}
