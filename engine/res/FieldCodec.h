#pragma once

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/res/Sprite.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class Component;

// How template values become field values. Each field type has a codec: value
// types read themselves from a template's JSON value; references name nodes of
// the same template by path and are resolved when the template is instantiated.
// Every codec can also copy a value from one instance to another, mapping
// references that point inside a cloned subtree to their copies.

// Maps the objects of an original subtree to their copies while it is cloned.
class ObjectRemap {
public:
    virtual ~ObjectRemap() = default;
    // The copy of `original` when it lies inside the cloned subtree, else `original`.
    virtual Object* map(Object* original) const = 0;
};

enum class FieldShape {
    Value,         // read from the template's JSON value
    Reference,     // one path to a node of the template (or null)
    ReferenceList, // an array of such paths
};

// Readers over template JSON, kept out of line so that component headers need
// not include the JSON library. Each returns false when the value has another type.
namespace FieldJson {
bool readBool(const nlohmann::json& value, bool& out);
bool readInteger(const nlohmann::json& value, int64_t& out);
bool readNumber(const nlohmann::json& value, double& out);
bool readString(const nlohmann::json& value, std::string& out);
// An array of exactly `out.size()` numbers.
bool readNumbers(const nlohmann::json& value, std::span<float> out);
// "#RRGGBB", "#RRGGBBAA", or an array of 3 or 4 numbers from 0 to 1.
bool readColor(const nlohmann::json& value, std::span<float, 4> rgba);
// A sprite: "ATLAS_PATH:SPRITE_NAME" for a sprite of an atlas, or the path of
// a picture. Loads it through Resources; null (with the loader's error line)
// when it is missing. `null` in the template reads as no sprite.
bool readSprite(const nlohmann::json& value, std::shared_ptr<const Sprite>& out);
// A picture path, loaded through Resources; `null` reads as no texture.
bool readTexture(const nlohmann::json& value, std::shared_ptr<const Texture>& out);
bool isArray(const nlohmann::json& value);
size_t arraySize(const nlohmann::json& value);
const nlohmann::json& arrayItem(const nlohmann::json& value, size_t index);
} // namespace FieldJson

// Names for the members of an enumeration, so that templates can write
// "High" instead of 1. Without names, enumerations read as integers only.
template <class E>
struct EnumName {
    const char* name;
    E value;
};
template <class E>
struct EnumFieldNames {
    static constexpr std::span<const EnumName<E>> values() { return {}; }
};
// At global scope, next to the enumeration:
//   VELNOR_ENUM_NAMES(CanvasLevel, {"Middle", CanvasLevel::Middle}, {"High", CanvasLevel::High})
#define VELNOR_ENUM_NAMES(Enum, ...)                                                                         \
    template <>                                                                                              \
    struct EnumFieldNames<Enum> {                                                                            \
        static std::span<const EnumName<Enum>> values() {                                                    \
            static constexpr EnumName<Enum> names[] = {__VA_ARGS__};                                         \
            return names;                                                                                    \
        }                                                                                                    \
    }

// The shapes of the UI value types, recognised by their members so that this
// layer does not depend on the UI toolkit.
template <class T>
concept Vec2Like = sizeof(T) == 2 * sizeof(float) && requires(T v) {
    { v.x } -> std::convertible_to<float>;
    { v.y } -> std::convertible_to<float>;
    T{0.0f, 0.0f};
};
template <class T>
concept ColorLike = sizeof(T) == 4 * sizeof(float) && requires(T c) {
    { c.r } -> std::convertible_to<float>;
    { c.g } -> std::convertible_to<float>;
    { c.b } -> std::convertible_to<float>;
    { c.a } -> std::convertible_to<float>;
    T{0.0f, 0.0f, 0.0f, 0.0f};
};

template <class T>
concept RectLike = sizeof(T) == 4 * sizeof(float) && requires(T r) {
    { r.x } -> std::convertible_to<float>;
    { r.y } -> std::convertible_to<float>;
    { r.width } -> std::convertible_to<float>;
    { r.height } -> std::convertible_to<float>;
    T{0.0f, 0.0f, 0.0f, 0.0f};
};

template <class T, class = void>
struct FieldCodec; // A field of a type without a codec does not compile.

// Codecs of value types share the copy rule: a plain copy.
template <class T>
struct ValueCodecBase {
    static constexpr FieldShape shape = FieldShape::Value;
    static T remap(const T& value, const ObjectRemap&) { return value; }
};

template <>
struct FieldCodec<bool> : ValueCodecBase<bool> {
    static std::string typeName() { return "bool"; }
    static bool read(const nlohmann::json& value, bool& out) { return FieldJson::readBool(value, out); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    : ValueCodecBase<T> {
    static std::string typeName() { return "integer"; }
    static bool read(const nlohmann::json& value, T& out) {
        int64_t number = 0;
        if (!FieldJson::readInteger(value, number) || !std::in_range<T>(number))
            return false;
        out = static_cast<T>(number);
        return true;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> : ValueCodecBase<T> {
    static std::string typeName() { return "number"; }
    static bool read(const nlohmann::json& value, T& out) {
        double number = 0;
        if (!FieldJson::readNumber(value, number))
            return false;
        out = static_cast<T>(number);
        return true;
    }
};

template <>
struct FieldCodec<std::string> : ValueCodecBase<std::string> {
    static std::string typeName() { return "string"; }
    static bool read(const nlohmann::json& value, std::string& out) {
        return FieldJson::readString(value, out);
    }
};

// An enumeration reads as a member name or as any integer: values outside the
// enumeration are kept, since code may give them a meaning of their own.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : ValueCodecBase<E> {
    static std::string typeName() {
        std::string text = "enumeration";
        const char* separator = " (";
        for (const auto& member : EnumFieldNames<E>::values()) {
            text += separator;
            text += member.name;
            separator = ", ";
        }
        return EnumFieldNames<E>::values().empty() ? text + " (integer)" : text + ", or an integer)";
    }
    static bool read(const nlohmann::json& value, E& out) {
        std::string name;
        if (FieldJson::readString(value, name)) {
            for (const auto& member : EnumFieldNames<E>::values())
                if (name == member.name) {
                    out = member.value;
                    return true;
                }
            return false;
        }
        int64_t number = 0;
        if (!FieldJson::readInteger(value, number))
            return false;
        out = static_cast<E>(number);
        return true;
    }
};

template <Vec2Like T>
struct FieldCodec<T> : ValueCodecBase<T> {
    static std::string typeName() { return "vector [x, y]"; }
    static bool read(const nlohmann::json& value, T& out) {
        float xy[2];
        if (!FieldJson::readNumbers(value, xy))
            return false;
        out = T{xy[0], xy[1]};
        return true;
    }
};

template <ColorLike T>
struct FieldCodec<T> : ValueCodecBase<T> {
    static std::string typeName() { return "colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]"; }
    static bool read(const nlohmann::json& value, T& out) {
        float rgba[4];
        if (!FieldJson::readColor(value, rgba))
            return false;
        out = T{rgba[0], rgba[1], rgba[2], rgba[3]};
        return true;
    }
};

template <RectLike T>
struct FieldCodec<T> : ValueCodecBase<T> {
    static std::string typeName() { return "rectangle [x, y, width, height]"; }
    static bool read(const nlohmann::json& value, T& out) {
        float rect[4];
        if (!FieldJson::readNumbers(value, rect))
            return false;
        out = T{rect[0], rect[1], rect[2], rect[3]};
        return true;
    }
};

template <>
struct FieldCodec<std::shared_ptr<const Texture>> : ValueCodecBase<std::shared_ptr<const Texture>> {
    static std::string typeName() { return "picture path"; }
    static bool read(const nlohmann::json& value, std::shared_ptr<const Texture>& out) {
        return FieldJson::readTexture(value, out);
    }
};

template <>
struct FieldCodec<std::shared_ptr<const Sprite>> : ValueCodecBase<std::shared_ptr<const Sprite>> {
    static std::string typeName() { return "sprite \"ATLAS:NAME\" or picture path"; }
    static bool read(const nlohmann::json& value, std::shared_ptr<const Sprite>& out) {
        return FieldJson::readSprite(value, out);
    }
};

template <class T>
struct FieldCodec<std::vector<T>, std::enable_if_t<FieldCodec<T>::shape == FieldShape::Value>>
    : ValueCodecBase<std::vector<T>> {
    static std::string typeName() { return "list of " + FieldCodec<T>::typeName(); }
    static bool read(const nlohmann::json& value, std::vector<T>& out) {
        if (!FieldJson::isArray(value))
            return false;
        std::vector<T> items(FieldJson::arraySize(value));
        for (size_t i = 0; i < items.size(); ++i)
            if (!FieldCodec<T>::read(FieldJson::arrayItem(value, i), items[i]))
                return false;
        out = std::move(items);
        return true;
    }
    static std::vector<T> remap(const std::vector<T>& values, const ObjectRemap& map) {
        std::vector<T> copy;
        copy.reserve(values.size());
        for (const T& value : values)
            copy.push_back(FieldCodec<T>::remap(value, map));
        return copy;
    }
};

// A fixed number of values (a four-component vector, four of them): an array of exactly N.
template <class T, size_t N>
struct FieldCodec<std::array<T, N>, std::enable_if_t<FieldCodec<T>::shape == FieldShape::Value>>
    : ValueCodecBase<std::array<T, N>> {
    static std::string typeName() {
        return "array of " + std::to_string(N) + " " + FieldCodec<T>::typeName();
    }
    static bool read(const nlohmann::json& value, std::array<T, N>& out) {
        if (!FieldJson::isArray(value) || FieldJson::arraySize(value) != N)
            return false;
        std::array<T, N> items{};
        for (size_t i = 0; i < N; ++i)
            if (!FieldCodec<T>::read(FieldJson::arrayItem(value, i), items[i]))
                return false;
        out = items;
        return true;
    }
};

// A reference to a node, or to the first component of type T on a node.
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr FieldShape shape = FieldShape::Reference;
    static std::string typeName() { return std::is_same_v<T, Node> ? "node" : "component reference"; }
    // False when the node carries no component of type T.
    static bool resolve(Node* node, Ref<T>& out) {
        if (!node) {
            out = nullptr;
            return true;
        }
        if constexpr (std::is_same_v<T, Node>) {
            out = node;
        } else {
            out = node->getComponent<T>();
        }
        return out.get() != nullptr;
    }
    static Ref<T> remap(const Ref<T>& value, const ObjectRemap& map) {
        T* original = value.get();
        return original ? Ref<T>(dynamic_cast<T*>(map.map(original))) : Ref<T>();
    }
};

template <class T>
struct FieldCodec<std::vector<Ref<T>>> {
    static constexpr FieldShape shape = FieldShape::ReferenceList;
    static std::string typeName() { return "list of " + FieldCodec<Ref<T>>::typeName() + "s"; }
    static bool resolve(std::span<Node* const> nodes, std::vector<Ref<T>>& out) {
        out.assign(nodes.size(), Ref<T>());
        bool allFound = true;
        for (size_t i = 0; i < nodes.size(); ++i)
            allFound = FieldCodec<Ref<T>>::resolve(nodes[i], out[i]) && allFound;
        return allFound;
    }
    static std::vector<Ref<T>> remap(const std::vector<Ref<T>>& values, const ObjectRemap& map) {
        std::vector<Ref<T>> copy;
        copy.reserve(values.size());
        for (const auto& value : values)
            copy.push_back(FieldCodec<Ref<T>>::remap(value, map));
        return copy;
    }
};
