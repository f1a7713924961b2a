/*
 * Finds resources by relative path below a list of asset folders, and loads them as shared
 * objects. A request passes a path check, tries the folders in order, reads and parses the file,
 * and stores the result in a cache for its kind; text is read anew on each call. Failed loads are
 * logged and give an empty result. One mutex guards the folder list and the caches, but it is
 * released while a resource loads, because loaders call functions that lock it again.
 */
#include "engine/res/Resources.h"

#include "engine/core/Log.h"
#include "engine/device/DurableFile.h"
#include "engine/res/ImageFile.h"
#include "engine/res/UiTemplate.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct State {
    std::mutex mutex;
    // Shared, so that a lookup holds the roots without copying them.
    std::shared_ptr<const std::vector<std::filesystem::path>> roots;
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites;
    std::map<std::string, std::shared_ptr<const SpriteAtlas>, std::less<>> atlases;
    std::map<std::string, std::shared_ptr<const UiTemplate>, std::less<>> templates;
};

State& state() {
    static State s;
    return s;
}

// Reads the environment on the first call if no folders were set, and keeps even an empty list, so
// this happens at most once. The caller gets a shared pointer and can go through the list after
// the lock is released, even if setRoots swaps in another meanwhile.
std::shared_ptr<const std::vector<std::filesystem::path>> currentRoots() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.roots)
        s.roots =
            std::make_shared<const std::vector<std::filesystem::path>>(Resources::rootsFromEnvironment());
    return s.roots;
}

// Paths from data files must not reach outside the asset folders.
bool isSafePath(std::string_view path) {
    // A leading slash would make the joined path drop the root, and a NUL would end the path early
    // in C calls.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Looks at each part between slashes: "a/../b" is split into "a", ".." and "b" and refused,
    // while "a..b" is one part and passes. The last part ends at the end of the string, which puts
    // `start` past the size and ends the loop.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string describeRoots(const std::vector<std::filesystem::path>& roots) {
    if (roots.empty())
        return "no asset folder is set";
    std::string text = "searched ";
    for (size_t i = 0; i < roots.size(); ++i)
        text += (i ? ", " : "") + roots[i].string();
    return text;
}

// The order is the order of preference within a folder. The empty entry comes last and matches a
// name that already carries its extension, such as "notes.txt".
const std::initializer_list<std::string_view> textExtensions = {".txt", ".json",  ".tsv", ".csv",
                                                                ".md",  ".bytes", ""};

std::optional<std::filesystem::path> locateOrReport(std::string_view kind, std::string_view path,
                                                    std::initializer_list<std::string_view> extensions) {
    // locate makes the same check but returns the same empty result for a refused path and a
    // missing file. Checking here first gives each its own message.
    if (!isSafePath(path)) {
        Debug::LogError("Resources: refusing the " + std::string(kind) + " path \"" + std::string(path) +
                        "\": resource paths stay inside the asset folder");
        return std::nullopt;
    }
    auto file = Resources::locate(path, extensions);
    if (!file)
        Debug::LogError("Resources: no " + std::string(kind) + " resource \"" + std::string(path) + "\" (" +
                        describeRoots(*currentRoots()) + ")");
    return file;
}

// The file's text; opening never waits on a FIFO, and only a regular file within the limit is read.
DeviceResult<std::string> readFile(const std::filesystem::path& file, size_t limit = Resources::textLimit) {
    DeviceResult<std::optional<std::string>> bytes = DurableFile::read(file, limit);
    if (!bytes.ok())
        return bytes.error();
    // Callers have located the file beforehand, so a missing file here has gone away in between.
    if (!bytes.value())
        return DeviceError{"Cannot read " + file.string() + ": it no longer exists"};
    return std::move(*bytes.value());
}

// Looks up `path` in the map that the member pointer selects, and runs `load` only on a miss. Both
// locks cover just the map access.
template <class T, class Load>
std::shared_ptr<const T> cached(std::map<std::string, std::shared_ptr<const T>, std::less<>> State::*cache,
                                std::string_view path, Load load) {
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        const auto& entries = s.*cache;
        if (const auto found = entries.find(path); found != entries.end())
            return found->second;
    }
    // The mutex must not be held here: it is not recursive, and the loader of loadSprite comes
    // back through loadTexture to this function. Two threads may therefore load the same path at
    // once; the entry stored first stays in the map.
    std::shared_ptr<const T> loaded = load();
    // A null result is not stored, so the next request tries the file again and logs a failure
    // again.
    if (loaded) {
        State& s = state();
        std::lock_guard lock(s.mutex);
        (s.*cache).emplace(std::string(path), loaded);
    }
    return loaded;
}

// Four whole numbers from 0 to the largest int, as a rectangle or a border
// holds them.
bool readInts(const nlohmann::json& value, std::span<int> out) {
    // The length of `out` sets how many numbers are required. On failure `out` may be partly
    // filled, so callers must not use it then.
    if (!value.is_array() || value.size() != out.size())
        return false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (!value[i].is_number_integer())
            return false;
        // The range is tested in the number's own 64-bit type before the cast: 3000000000 is
        // refused instead of being cut down to an int.
        if (value[i].is_number_unsigned() ? value[i].get<uint64_t>() > uint64_t{INT_MAX}
                                          : value[i].get<int64_t>() < 0 || value[i].get<int64_t>() > INT_MAX)
            return false;
        out[i] = static_cast<int>(value[i].get<int64_t>());
    }
    return true;
}

// Sums in 64 bits, so that numbers near the limit cannot wrap into range.
bool fits(int64_t start, int64_t length, int64_t limit) {
    // A length may end exactly at the limit: 48 + 16 fits in 64, 48 + 17 does not. Both numbers
    // come from readInts, so neither is negative.
    return start + length <= limit;
}

std::shared_ptr<const SpriteAtlas> parseAtlas(std::string_view path, const std::filesystem::path& file) {
    const std::string where = "Resources: atlas \"" + std::string(path) + "\": ";
    const DeviceResult<std::string> text = readFile(file);
    if (!text.ok()) {
        Debug::LogError(where + text.error().message);
        return nullptr;
    }
    // With exceptions switched off, malformed JSON gives a discarded value that is not an object,
    // so the next check reports it as well. That check tests contains before each [], because a
    // const object must not be indexed with a missing key.
    const nlohmann::json description = nlohmann::json::parse(text.value(), nullptr, false);
    if (!description.is_object() || !description.contains("texture") || !description["texture"].is_string() ||
        !description.contains("sprites") || !description["sprites"].is_array()) {
        Debug::LogError(where + "not an atlas description (an object with \"texture\" and \"sprites\")");
        return nullptr;
    }
    const std::string pictureName = description["texture"].get<std::string>();
    // The name is joined to the folder of the description, so besides the usual path rules it may
    // not contain any slash.
    if (pictureName.find('/') != std::string::npos || !isSafePath(pictureName)) {
        Debug::LogError(where + "the texture \"" + pictureName + "\" must be a file next to the description");
        return nullptr;
    }
    // The picture is loaded directly and not through loadTexture, so it does not appear in the
    // texture cache; the atlas entry stands for it.
    auto picture = ImageFile::load(file.parent_path() / pictureName, std::string(path));
    if (!picture.ok()) {
        Debug::LogError(where + picture.error().message);
        return nullptr;
    }
    std::shared_ptr<const Texture> texture = picture.value();
    auto atlas = std::make_shared<SpriteAtlas>(std::string(path), texture);
    for (const auto& entry : description["sprites"]) {
        int rect[4] = {};
        // Stays all zero when the entry has no border, which is allowed.
        int border[4] = {};
        const bool named = entry.is_object() && entry.contains("name") && entry["name"].is_string();
        // The order of the tests matters: the entry must be an object before its keys are read,
        // and the numbers must be valid before they are compared. The rectangle is x, y, width,
        // height, and has to lie within the texture.
        const bool placed = named && entry.contains("rect") && readInts(entry["rect"], rect) &&
                            fits(rect[0], rect[2], texture->width()) &&
                            fits(rect[1], rect[3], texture->height());
        // left, bottom, right, top: opposite insets together fit in the rectangle.
        const bool bordered = !entry.contains("border") ||
                              (readInts(entry["border"], border) && fits(border[0], border[2], rect[2]) &&
                               fits(border[1], border[3], rect[3]));
        // One bad entry costs only itself; the rest of the atlas still loads.
        if (!placed || !bordered) {
            Debug::LogError(where + "skipping a bad sprite entry " + entry.dump());
            continue;
        }
        atlas->addSprite(entry["name"].get<std::string>(), {rect[0], rect[1], rect[2], rect[3]},
                         {border[0], border[1], border[2], border[3]});
    }
    return atlas;
}

} // namespace

// clearCache takes the mutex itself, so it has to run before the lock below; calling it under that
// lock would deadlock.
void Resources::setRoots(std::vector<std::filesystem::path> roots) {
    clearCache();
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.roots = std::make_shared<const std::vector<std::filesystem::path>>(std::move(roots));
}

std::vector<std::filesystem::path> Resources::rootsFromEnvironment() {
    std::vector<std::filesystem::path> roots;
    const char* variable = std::getenv("VELNOR_ASSETS");
    if (!variable)
        return roots;
    std::string_view list = variable;
    // Splits at colons and drops empty parts: "/a::/b" gives "/a" and "/b". The last part has no
    // colon after it, so the length to remove is capped at what is left.
    while (!list.empty()) {
        const size_t colon = std::min(list.find(':'), list.size());
        if (colon > 0)
            roots.emplace_back(list.substr(0, colon));
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    return roots;
}

std::optional<std::filesystem::path> Resources::locate(std::string_view path,
                                                       std::initializer_list<std::string_view> extensions) {
    if (!isSafePath(path))
        return std::nullopt;
    // Passing an error code keeps is_regular_file from throwing; a file that cannot be examined
    // counts as not found.
    std::error_code error;
    // An earlier folder wins over an earlier extension: if the first root has star.jpg and the
    // second star.png, the .jpg is returned.
    for (const auto& root : *currentRoots())
        for (const std::string_view extension : extensions) {
            // The extension is appended to the text and replaces nothing, so "icon.v2" becomes
            // "icon.v2.png".
            std::filesystem::path file = root / (std::string(path) + std::string(extension));
            if (std::filesystem::is_regular_file(file, error))
                return file;
        }
    return std::nullopt;
}

// The result has one slot for each name, in the same order. A slot stays empty when its name is
// refused or has no regular file, and all stay empty when the folder path is refused.
std::vector<std::optional<size_t>> Resources::textSizes(std::string_view folder,
                                                        const std::vector<std::string>& names) {
    std::vector<std::optional<size_t>> sizes(names.size());
    if (!isSafePath(folder))
        return sizes;
    // Each root's folder is opened once and its files looked at by name.
    std::vector<int> folders;
    // A root without this folder gives a negative descriptor and is left out; the others keep the
    // order of the roots.
    for (const auto& root : *currentRoots())
        if (const int fd = ::open((root / std::string(folder)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            fd >= 0)
            folders.push_back(fd);
    std::string file;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].find('/') != std::string::npos || !isSafePath(names[i]))
            continue;
        // Goes through folders first and extensions second, like locate, and stops at the first
        // match, so the size belongs to the file that loadText would pick.
        for (size_t f = 0; f < folders.size() && !sizes[i]; ++f)
            for (const std::string_view extension : textExtensions) {
                file.assign(names[i]).append(extension);
                // One look at the file for both its kind and its size.
                struct stat info {};
                // The flag 0 follows symbolic links, as is_regular_file does in locate.
                if (::fstatat(folders[f], file.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode)) {
                    sizes[i] = static_cast<size_t>(info.st_size);
                    break;
                }
            }
    }
    // The descriptors are plain ints that nothing closes by itself. The early return above comes
    // before any is opened.
    for (const int fd : folders)
        ::close(fd);
    return sizes;
}

// `limit` goes to the reader, so a file that exceeds it ends as a logged error and an empty
// result, not as shortened text.
std::optional<std::string> Resources::loadText(std::string_view path, size_t limit) {
    const auto file = locateOrReport("text", path, textExtensions);
    if (!file)
        return std::nullopt;
    DeviceResult<std::string> text = readFile(*file, limit);
    if (!text.ok()) {
        Debug::LogError("Resources: the text resource \"" + std::string(path) +
                        "\": " + text.error().message);
        return std::nullopt;
    }
    return std::move(text.value());
}

// The cache key is the path without its extension, as the caller gave it.
std::shared_ptr<const Texture> Resources::loadTexture(std::string_view path) {
    return cached(&State::textures, path, [&]() -> std::shared_ptr<const Texture> {
        const auto file = locateOrReport("picture", path, {".png", ".jpg"});
        if (!file)
            return nullptr;
        auto picture = ImageFile::load(*file, std::string(path));
        if (!picture.ok()) {
            Debug::LogError("Resources: " + picture.error().message);
            return nullptr;
        }
        return picture.value();
    });
}

std::shared_ptr<const Sprite> Resources::loadSprite(std::string_view path) {
    return cached(&State::sprites, path, [&]() -> std::shared_ptr<const Sprite> {
        // Goes through the texture cache, so the sprite shares its texture with direct users of
        // the same path. A failure has already been logged there.
        auto texture = loadTexture(path);
        if (!texture)
            return nullptr;
        const std::string name = std::filesystem::path(std::string(path)).filename().string();
        return std::make_shared<const Sprite>(name, texture,
                                              PixelRect{0, 0, texture->width(), texture->height()});
    });
}

// A reference is either a picture path or an atlas path and a sprite name split at the first
// colon: "ui/icons:star" asks the atlas "ui/icons" for "star".
std::shared_ptr<const Sprite> Resources::findSprite(std::string_view reference) {
    const size_t colon = reference.find(':');
    if (colon == std::string_view::npos)
        return loadSprite(reference);
    const auto atlas = loadAtlas(reference.substr(0, colon));
    return atlas ? atlas->getSprite(reference.substr(colon + 1)) : nullptr;
}

std::shared_ptr<const SpriteAtlas> Resources::loadAtlas(std::string_view path) {
    return cached(&State::atlases, path, [&]() -> std::shared_ptr<const SpriteAtlas> {
        const auto file = locateOrReport("atlas", path, {".json"});
        return file ? parseAtlas(path, *file) : nullptr;
    });
}

std::shared_ptr<const UiTemplate> Resources::loadTemplate(std::string_view path) {
    return cached(&State::templates, path, [&]() -> std::shared_ptr<const UiTemplate> {
        const auto file = locateOrReport("template", path, {".json"});
        if (!file)
            return nullptr;
        const DeviceResult<std::string> text = readFile(*file);
        if (!text.ok()) {
            Debug::LogError("Resources: the template \"" + std::string(path) + "\": " + text.error().message);
            return nullptr;
        }
        // A null from the parser is passed on and, like any failed load, is not cached.
        return UiTemplate::parse(std::string(path), text.value());
    });
}

// Drops only the cache's own pointers: objects still held elsewhere live on, and a later load
// makes a new one beside them. The folder list stays as it is.
void Resources::clearCache() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.textures.clear();
    s.sprites.clear();
    s.atlases.clear();
    s.templates.clear();
}
