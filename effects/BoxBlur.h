#pragma once

#include "engine/ui/DrawList.h"

class Picture;

// Box blurs of (2 * radius + 1) pixels, each first along rows and then along
// columns, from running sums: the cost per pixel does not grow with the
// radius. Pixels beyond the picture's edges repeat the edge.

// Blurs `passes` times and writes the result into `destination` (of the
// source's size) within `area` only, byte for byte what blurring the whole
// picture gives there; the rest of the destination is left as it is. The
// source is read only within `area` widened by the reach.
void boxBlur(const Picture& source, Picture& destination, int radius, int passes, const ClipRect& area);
// The pixels that a change of the source within `changed` alters: it widened
// by radius * passes on every side, within a picture of width x height.
ClipRect boxBlurReach(const ClipRect& changed, int radius, int passes, int width, int height);
