/*
 * Lends pictures from a pool that grows on demand and does not shrink. get takes a free picture of
 * the exact size, else resizes the first free one, else adds an entry; release just clears the
 * flag.
 */
#include "engine/render/TemporaryPictures.h"

#include "engine/render/Picture.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {
struct Entry {
    // Held by pointer, so lent pictures stay put when the vector reallocates.
    std::unique_ptr<Picture> picture;
    bool inUse = false;
};

std::vector<Entry>& pool() {
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

Picture* TemporaryPictures::get(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    auto& entries = pool();
    Entry* resizable = nullptr;
    for (Entry& entry : entries) {
        if (entry.inUse)
            continue;
        if (entry.picture->width() == width && entry.picture->height() == height) {
            entry.inUse = true;
            return entry.picture.get();
        }
        // Remembers the first free misfit but keeps looking, since a later entry may fit without a
        // resize.
        resizable = resizable ? resizable : &entry;
    }
    if (!resizable) {
        entries.push_back({std::make_unique<Picture>(), false});
        resizable = &entries.back();
    }
    resizable->picture->resize(width, height);
    resizable->inUse = true;
    return resizable->picture.get();
}

void TemporaryPictures::release(Picture* picture) {
    for (Entry& entry : pool())
        if (entry.picture.get() == picture)
            entry.inUse = false;
}
