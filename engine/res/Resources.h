#pragma once

#include "engine/res/Sprite.h"
#include "engine/res/Texture.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UiTemplate;

// Assets loaded by path without extension below the asset folders, such as
// "config/books", "Atlas/atlas1" or "Prefab/UI/Common/UIRoot". Several folders
// can be searched in order (the source assets, then those built at build time);
// the first that holds the file wins.
//
// Pictures, atlases and templates are loaded once and cached; text is read
// anew on every call, since callers keep their own copy of it. A missing or
// unreadable resource gives no object and one error line naming the path; a
// path that would leave the asset folders (absolute, or with "..") is refused
// the same way. Used from the main thread.
class Resources {
public:
    // Replaces the folders searched, and empties the cache.
    static void setRoots(std::vector<std::filesystem::path> roots);
    // Until roots are set, they come from the VELNOR_ASSETS environment
    // variable: folders separated by ':'.
    static std::vector<std::filesystem::path> rootsFromEnvironment();

    // Far above any catalogue or template, so that a runaway file cannot exhaust memory.
    static constexpr size_t textLimit = 16 * 1024 * 1024;

    // A text resource: "<path>.txt", ".json", ".tsv", ".csv", ".md", ".bytes", or the path as it stands.
    // A file larger than the limit, or not a regular file, is refused with one error line.
    static std::optional<std::string> loadText(std::string_view path, size_t limit = textLimit);
    // The sizes in bytes of the text resources loadText would read as
    // "<folder>/<name>", one for each name, without reading them; none where
    // there is no such file. No error lines.
    static std::vector<std::optional<size_t>> textSizes(std::string_view folder,
                                                        const std::vector<std::string>& names);
    // A picture ("<path>.png" or ".jpg") as a texture.
    static std::shared_ptr<const Texture> loadTexture(std::string_view path);
    // A whole picture as one sprite named after its file.
    static std::shared_ptr<const Sprite> loadSprite(std::string_view path);
    // A sprite as templates and rich text name one: "ATLAS:NAME" for a
    // sprite of an atlas, else a picture path (loadSprite).
    static std::shared_ptr<const Sprite> findSprite(std::string_view reference);
    // An atlas description "<path>.json" and the picture it names; see
    // tools/atlas for the format.
    static std::shared_ptr<const SpriteAtlas> loadAtlas(std::string_view path);
    // A UI template "<path>.json"; see engine/res/TEMPLATES.md.
    static std::shared_ptr<const UiTemplate> loadTemplate(std::string_view path);

    // The file of a resource with one of these extensions ("" for the path as
    // it stands), searching the roots in order; no error line when absent.
    static std::optional<std::filesystem::path> locate(std::string_view path,
                                                       std::initializer_list<std::string_view> extensions);

    static void clearCache();
};
