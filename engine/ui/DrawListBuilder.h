#pragma once

#include <cstddef>

class Canvas;
class DrawContext;
class DrawList;
class GlyphAtlas;
class Node;
struct ClipRect;

// Turns a canvas's UI tree into a DrawList: tree order, canvas groups'
// opacity multiplied down, rectangle masks as clip rectangles, and graphics
// that lie outside every mask or the picture culled (they also drop the data
// they keep for drawing).
class DrawListBuilder {
public:
    explicit DrawListBuilder(GlyphAtlas& glyphs);

    // Empties `list` for a picture of width x height pixels and fills it from
    // the canvas, at the canvas's scale.
    void build(const Canvas& canvas, DrawList& list, int width, int height);
    // Appends the canvas to what the list holds.
    void append(const Canvas& canvas, DrawList& list);

    // Graphics drawn and culled by the last build or append.
    size_t drawnGraphics() const { return m_drawn; }
    size_t culledGraphics() const { return m_culled; }

private:
    enum class Visibility { Shown, Culled };

    void visit(const Node& node, DrawContext& context, float alpha, const ClipRect& clip,
               Visibility visibility);

    GlyphAtlas& m_glyphs;
    size_t m_drawn = 0;
    size_t m_culled = 0;
};
