#pragma once

#include "engine/res/Sprite.h"

#include <cstddef>
#include <memory>
#include <string_view>

// Pictures decoded when they are first drawn, at the size they are drawn at.
// A drawing pass asks for a picture by resource path and pixel size; one that
// is not decoded yet is queued, and the renderer decodes the queue between
// two builds of its frame, within a time budget. A decoded picture lives as
// long as something holds its sprite: the cache itself keeps no picture once
// the frame that asked for it has been drawn. Main thread only.
class PictureCache {
public:
    // The picture at `path` ("<path>.png" or ".jpg" below the asset folders)
    // scaled down to at most width x height pixels, when it is decoded; else
    // null, and the picture is queued.
    static std::shared_ptr<const Sprite> find(std::string_view path, int width, int height);

    static bool hasQueued();
    // Decodes queued pictures until `budgetSeconds` have passed (at least one
    // picture; all of them with a negative budget). True when any was
    // decoded; a picture that cannot be read is reported once and not asked for again.
    static bool decodeQueued(double budgetSeconds);
    // Lets go of the pictures decoded for the last frame, which their
    // graphics now hold. The renderer calls it before building a frame.
    static void releaseFresh();

    // Bytes of the decoded pictures that are still held somewhere.
    static size_t residentBytes();
    // Forgets everything, queue included; for tests.
    static void clear();
};
