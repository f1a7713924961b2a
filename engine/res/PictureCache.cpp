/*
 * Decodes pictures outside the drawing pass and remembers them without owning them. A lookup
 * either returns a live sprite or puts its request in a queue, which a later call works through
 * within a time budget. Newly decoded sprites are held strongly until the next release, which
 * gives a repeated lookup the time to pick them up; after that only the users' own pointers keep
 * them alive. All calls share one state without a lock.
 */
#include "engine/res/PictureCache.h"

#include "engine/core/Log.h"
#include "engine/res/ImageFile.h"
#include "engine/res/Resources.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The size is part of the key, so one path can have several decoded entries, one for each size.
struct Key {
    std::string path;
    int width;
    int height;
    bool operator==(const Key&) const = default;
    bool operator<(const Key& other) const {
        return std::tie(path, width, height) < std::tie(other.path, other.width, other.height);
    }
};

struct State {
    std::map<Key, std::weak_ptr<const Sprite>, std::less<>> decoded;
    std::vector<Key> queue;
    std::vector<std::shared_ptr<const Sprite>> fresh;
    // Holds paths without sizes: a failure at one size stops requests for that path at every size
    // until the state is cleared.
    std::set<std::string, std::less<>> unreadable;
};

State& state() {
    static State s;
    return s;
}

std::shared_ptr<const Sprite> decode(const Key& key) {
    const auto file = Resources::locate(key.path, {".png", ".jpg"});
    if (!file) {
        Debug::LogError("Resources: no picture resource \"" + key.path + "\"");
        return nullptr;
    }
    auto picture = ImageFile::load(*file, key.path, key.width, key.height);
    if (!picture.ok()) {
        Debug::LogError("Resources: " + picture.error().message);
        return nullptr;
    }
    std::shared_ptr<const Texture> texture = picture.value();
    // The name is the last part of the path: "ui/icons/star" gives "star".
    const std::string name = std::filesystem::path(key.path).filename().string();
    return std::make_shared<const Sprite>(name, texture,
                                          PixelRect{0, 0, texture->width(), texture->height()});
}

} // namespace

std::shared_ptr<const Sprite> PictureCache::find(std::string_view path, int width, int height) {
    State& s = state();
    Key key{std::string(path), width, height};
    // An entry whose sprite has died does not count as found, and the picture is queued again.
    if (const auto found = s.decoded.find(key); found != s.decoded.end())
        if (auto sprite = found->second.lock())
            return sprite;
    if (s.unreadable.contains(path))
        return nullptr;
    // Only the latest size of a picture waits: a picture whose size changes
    // every frame (a panel that scales in) is decoded once it is asked for again.
    const auto queued = std::find_if(s.queue.begin(), s.queue.end(),
                                     [&](const Key& waiting) { return waiting.path == key.path; });
    if (queued == s.queue.end())
        s.queue.push_back(std::move(key));
    else
        *queued = std::move(key);
    return nullptr;
}

bool PictureCache::hasQueued() {
    return !state().queue.empty();
}

bool PictureCache::decodeQueued(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    State& s = state();
    const auto start = Clock::now();
    size_t done = 0;
    while (done < s.queue.size()) {
        // The first picture is decoded whatever the budget, so the queue always moves on; a budget
        // of 0 decodes exactly one.
        if (done > 0 && budgetSeconds >= 0 &&
            std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds)
            break;
        const Key& key = s.queue[done++];
        if (auto sprite = decode(key)) {
            // Assigning matters here: a plain insert would keep an expired entry under the same
            // key. The map holds a weak pointer, so `fresh` must take the strong one.
            s.decoded.insert_or_assign(key, sprite);
            s.fresh.push_back(std::move(sprite));
        } else {
            s.unreadable.insert(key.path);
        }
    }
    // Failed requests leave the queue too; those the budget did not reach keep their order.
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(done));
    std::erase_if(s.decoded, [](const auto& entry) { return entry.second.expired(); });
    return done > 0;
}

void PictureCache::releaseFresh() {
    state().fresh.clear();
}

size_t PictureCache::residentBytes() {
    size_t bytes = 0;
    for (const auto& [key, weak] : state().decoded)
        if (const auto sprite = weak.lock())
            bytes += sprite->texture()->pixels().size();
    return bytes;
}

void PictureCache::clear() {
    state() = State{};
}
