#pragma once

class Picture;

// Work pictures for image effects, kept between frames so that an effect
// running every frame allocates nothing. Main thread only.
namespace TemporaryPictures {
// A picture of width x height pixels, at least 1 x 1; its content is
// whatever it last held. Give it back with release().
Picture* get(int width, int height);
void release(Picture* picture);
} // namespace TemporaryPictures
