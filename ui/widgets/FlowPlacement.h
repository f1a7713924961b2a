#pragma once

class RectTransform;

// Lays the shown children of `group` out from its top-left corner, left to
// right at their preferred widths and `spacing` apart, starting a new line
// `lineSpacing` below wherever the next would pass the group's right edge.
// A child wider than the group is narrowed to it; each keeps its height.
// Sets the group's height to that of its lines and returns it.
float flowChildren(RectTransform& group, float spacing, float lineSpacing);
