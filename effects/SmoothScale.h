#pragma once

class Picture;

// Scales the source to the destination's size with bilinear filtering,
// the edges repeated.
void smoothScale(const Picture& source, Picture& destination);
