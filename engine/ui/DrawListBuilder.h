#pragma once

#include "engine/ui/SubtreeBounds.h"

#include <cstddef>
#include <vector>

class Canvas;
class DrawContext;
class DrawList;
class GlyphAtlas;
class Node;
struct ClipRect;

// Turns a canvas's UI tree into a DrawList: tree order, canvas groups'
// opacity multiplied down, rectangle masks as clip rectangles, and graphics
// that lie outside every mask or the picture culled (they also drop the data
// they keep for drawing). A subtree measured before (SubtreeBounds) that
// lies wholly outside is passed over; its graphics count as culled.
class DrawListBuilder {
public:
    explicit DrawListBuilder(GlyphAtlas& glyphs);

    // Empties `list` for a picture of width x height pixels and fills it from
    // the canvas, at the canvas's scale.
    void build(const Canvas& canvas, DrawList& list, int width, int height);
    // Appends the canvas to what the list holds.
    void append(const Canvas& canvas, DrawList& list);

    // Nodes where the list is cut (see DrawList::cut) when the walk reaches
    // them, before their own graphics. Forgets the cuts recorded so far.
    void setCutNodes(std::vector<const Node*> nodes);
    // For each cut node, the batch count at its cut; npos for a node the walk
    // did not reach (inactive, or on no drawn canvas).
    static constexpr size_t npos = static_cast<size_t>(-1);
    const std::vector<size_t>& cuts() const { return m_cuts; }

    // Graphics drawn and culled by the last build or append.
    size_t drawnGraphics() const { return m_drawn; }
    size_t culledGraphics() const { return m_culled; }
    // Whether the last build or append left out a node that waits for its
    // component's first-frame step (see waitsForStart).
    bool leftOutUnstarted() const { return m_leftOutUnstarted; }

private:
    enum class Visibility { Shown, Culled };

    // Returns what the subtree holds, in world units.
    SubtreeBounds::Extent visit(const Node& node, DrawContext& context, float alpha, const ClipRect& clip,
                                Visibility visibility);
    // Lets every live graphic of the subtree drop its drawing data.
    static void releaseBelow(const Node& node);

    GlyphAtlas& m_glyphs;
    std::vector<const Node*> m_cutNodes;
    std::vector<size_t> m_cuts;
    size_t m_drawn = 0;
    size_t m_culled = 0;
    bool m_leftOutUnstarted = false;
};
