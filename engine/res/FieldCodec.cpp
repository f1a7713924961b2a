/*
 * Turns the JSON values of a template into plain C++ values for the field codecs. Each reader
 * checks the JSON type first and reports a mismatch by returning false, without logging. A reader
 * of several floats may have written some of them before it fails, so the codecs read into a local
 * buffer and use it only on success. Sprites and textures are fetched through Resources, and a
 * failed lookup there is not a mismatch.
 */
#include "engine/res/FieldCodec.h"

#include "engine/res/Resources.h"

#include <charconv>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Needs at least two characters in `text`, which readColor ensures by checking the length. The end
// check refuses a pair that parses only in part, such as "4G"; "80" gives 128 / 255, about 0.502.
bool hexByte(std::string_view text, float& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 2, value, 16);
    if (error != std::errc() || end != text.data() + 2)
        return false;
    out = float(value) / 255.0f;
    return true;
}

} // namespace

namespace FieldJson {

bool readBool(const json& value, bool& out) {
    if (!value.is_boolean())
        return false;
    out = value.get<bool>();
    return true;
}

bool readInteger(const json& value, int64_t& out) {
    // A number written with a fraction, such as 2.0, is refused here.
    if (value.is_number_integer()) {
        out = value.get<int64_t>();
        return true;
    }
    return false;
}

bool readNumber(const json& value, double& out) {
    if (!value.is_number())
        return false;
    out = value.get<double>();
    return true;
}

bool readString(const json& value, std::string& out) {
    if (!value.is_string())
        return false;
    out = value.get<std::string>();
    return true;
}

bool readNumbers(const json& value, std::span<float> out) {
    if (!value.is_array() || value.size() != out.size())
        return false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (!value[i].is_number())
            return false;
        out[i] = value[i].get<float>();
    }
    return true;
}

bool readColor(const json& value, std::span<float, 4> rgba) {
    if (value.is_array()) {
        // Three numbers leave alpha at this 1, four overwrite it, and another count fails in
        // readNumbers.
        rgba[3] = 1.0f;
        if (value.size() == 3)
            return readNumbers(value, rgba.first<3>());
        return readNumbers(value, rgba);
    }
    if (!value.is_string())
        return false;
    std::string_view text = value.get_ref<const std::string&>();
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9))
        return false;
    text.remove_prefix(1);
    rgba[3] = 1.0f;
    // "FF8000" has 6 characters, so i runs from 0 to 2 and alpha keeps its 1; with 8 characters
    // the fourth pair sets it.
    for (size_t i = 0; i * 2 < text.size(); ++i)
        if (!hexByte(text.substr(i * 2, 2), rgba[i]))
            return false;
    return true;
}

bool readSprite(const json& value, std::shared_ptr<const Sprite>& out) {
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    if (!value.is_string())
        return false;
    out = Resources::findSprite(value.get_ref<const std::string&>());
    // A missing sprite has been logged by the loader; the field stays without one.
    return true;
}

bool readTexture(const json& value, std::shared_ptr<const Texture>& out) {
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    if (!value.is_string())
        return false;
    out = Resources::loadTexture(value.get_ref<const std::string&>());
    return true;
}

bool isArray(const json& value) {
    return value.is_array();
}

size_t arraySize(const json& value) {
    return value.size();
}

const json& arrayItem(const json& value, size_t index) {
    return value[index];
}

} // namespace FieldJson
