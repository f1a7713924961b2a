#pragma once

class Picture;

// Blurs the picture in place with a box of (2 * radius + 1) pixels, first
// along rows and then along columns, from running sums: the cost per pixel
// does not grow with the radius. Pixels beyond the edges repeat the edge.
void boxBlur(Picture& picture, int radius);
