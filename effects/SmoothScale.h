#pragma once

#include "engine/ui/DrawList.h"

class Picture;

// Scales the source to the destination's size with bilinear filtering,
// the edges repeated, writing the destination within `area` only; the source
// is read only under it, one pixel further.
void smoothScale(const Picture& source, Picture& destination, const ClipRect& area);
// The destination pixels that a change of the source within `changed` alters.
ClipRect smoothScaleReach(const ClipRect& changed, const Picture& source, const Picture& destination);
// The source pixels that the destination within `area` is made from.
ClipRect smoothScaleSource(const ClipRect& area, const Picture& source, const Picture& destination);
