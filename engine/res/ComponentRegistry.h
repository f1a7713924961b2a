#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/res/FieldCodec.h"

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The registry of component classes that templates create by name: each class
// with a factory, its settable fields, its bindable methods and the events that
// template bindings listen to. A class registers itself in one line next to its
// definition (in its header or its .cpp file), at global or namespace scope:
//
//   VELNOR_COMPONENT(CoverKit, field("pic", &CoverKit::pic), field("bookName", &CoverKit::bookName));
//   VELNOR_COMPONENT(Image, inherits<Graphic>(), field("sprite", &Image::sprite, &Image::setSprite));
//   VELNOR_COMPONENT(UIRead, inherits<UIWindow>(), method("OnChapterScroll", &UIRead::OnChapterScroll));
//   VELNOR_COMPONENT(ScrollRect, field("vertical", &ScrollRect::vertical, &ScrollRect::setVertical),
//                    event("onValueChanged", &ScrollRect::onValueChanged));
//
// - field(name, &C::member) for a public data member; field(name, &C::getter,
//   &C::setter) otherwise; field(name, &C::setter) for a value that templates
//   set but clones need not copy, since other fields hold it. Templates and clones set fields through the
//   setter, so a setter used here must not announce the change (a toggle's value is set without notifying).
//   Types: bool, integers, floats, std::string, enumerations (see VELNOR_ENUM_NAMES), Vec2, Color, sprites
//   (std::shared_ptr<const Sprite>), textures (std::shared_ptr<const Texture>), Rect, Ref<Node>,
//   Ref<SomeComponent>, and std::vector of any of these.
// - method(name, &C::method) for a method a binding may call: no argument,
//   or one argument that an event passes (bool, Vec2, ...), or a pointer to a
//   component, which receives the component that raised the event.
// - event(name, &C::hook) for a notification hook, a member that is either a
//   std::vector<std::function<void(Args...)>> or has add(std::function<void(Args...)>).
// - inherits<B>() names the registered base class whose fields, methods and
//   events this class has as well.
//
// A class with private members gives the registration access with
// VELNOR_COMPONENT_FRIEND(Class); inside its body. Registered names are the
// simple class names (without namespace), as the macro's first argument.
//
// Registration runs before main. A static library drops object files nobody
// references, so executables link the libraries that hold components whole
// (see app/CMakeLists.txt).

// One call of a component event as a template binding receives it.
struct EventCall {
    Component* sender = nullptr;
    // Pointers to the event's arguments, of the event's argument types, in order.
    std::span<const void* const> args;
};

struct ComponentField {
    std::string name;
    // For error lines: what a template must write.
    std::string typeName;
    FieldShape shape = FieldShape::Value;
    // Value fields: reads a template value into a boxed value for assign().
    std::function<bool(const nlohmann::json&, std::any&)> read;
    std::function<void(Component&, const std::any&)> assign;
    // Reference fields: points the field at these nodes (null entries for no
    // object); false when a node carries no component of the field's type.
    std::function<bool(Component&, std::span<Node* const>)> assignReferences;
    // Copies the field from one instance to another of the same class; null
    // for fields that templates set but clones do not copy.
    std::function<void(const Component& from, Component& to, const ObjectRemap&)> copy;
};

struct ComponentEvent {
    std::string name;
    std::vector<std::type_index> argTypes;
    // Adds a listener to the event of `source`, a component of the event's class.
    std::function<void(Component& source, std::function<void(const EventCall&)> listener)> subscribe;
};

struct ComponentMethod {
    std::string name;
    // Null for a method without an argument.
    const std::type_info* argType = nullptr;
    // Set when the argument is a pointer to a component: whether that object fits.
    std::function<bool(const Component*)> acceptsComponent;
    // Calls the method on `target` with argument `argIndex` of the call, or
    // with the sender when argIndex is -1.
    std::function<void(Component& target, const EventCall& call, int argIndex)> invoke;

    // Which argument of `event` this method takes (-1: none or the sender), or
    // nothing when the event cannot call it.
    std::optional<int> argumentFor(const ComponentEvent& event, const Component& sender) const;
};

// One registered class. Lookups by name also search the registered base classes.
class ComponentClass {
public:
    ComponentClass(std::string name, std::type_index type)
        : m_name(std::move(name))
        , m_type(type) {}

    const std::string& name() const { return m_name; }
    std::type_index type() const { return m_type; }
    const ComponentClass* base() const;

    // False for abstract classes and classes without a default constructor.
    bool canCreate() const { return bool(m_create); }
    // Adds a new component of this class to `node`; null when it cannot be created.
    Component* addTo(Node& node) const { return m_create ? m_create(node) : nullptr; }
    // Whether the component is of this class or derives from it.
    bool isInstance(const Component& component) const { return m_isInstance(component); }
    // The first component of this class on the node.
    Component* findOn(const Node& node) const;

    const ComponentField* findField(std::string_view name) const;
    const ComponentMethod* findMethod(std::string_view name) const;
    const ComponentEvent* findEvent(std::string_view name) const;
    // The base classes' fields, then this class's, each in registration order:
    // the order in which templates and clones set them. Worked out on first
    // use, once every class has registered.
    const std::vector<const ComponentField*>& allFields() const;

    // Filled by the registration.
    void setFactory(std::function<Component*(Node&)> create) { m_create = std::move(create); }
    void setInstanceTest(std::function<bool(const Component&)> test) { m_isInstance = std::move(test); }
    void setBase(std::type_index base) { m_baseType = base; }
    void addField(ComponentField field) { m_fields.push_back(std::move(field)); }
    void addMethod(ComponentMethod method) { m_methods.push_back(std::move(method)); }
    void addEvent(ComponentEvent event) { m_events.push_back(std::move(event)); }

private:
    std::string m_name;
    std::type_index m_type;
    std::optional<std::type_index> m_baseType;
    std::function<Component*(Node&)> m_create;
    std::function<bool(const Component&)> m_isInstance;
    std::vector<ComponentField> m_fields;
    std::vector<ComponentMethod> m_methods;
    std::vector<ComponentEvent> m_events;
    // Looked up on first use: a base may register after the class.
    mutable std::optional<const ComponentClass*> m_base;
    mutable std::optional<std::vector<const ComponentField*>> m_allFields;
};

class ComponentRegistry {
public:
    static ComponentRegistry& instance();

    // Adds a class. Registering the same class again changes nothing; another
    // class under a taken name is a programming error.
    bool add(ComponentClass componentClass);

    const ComponentClass* find(std::string_view name) const;
    const ComponentClass* find(std::type_index type) const;
    // The class of the component's exact type, if it is registered.
    const ComponentClass* classOf(const Component& component) const;

private:
    ComponentRegistry() = default;

    std::map<std::string, std::unique_ptr<ComponentClass>, std::less<>> m_byName;
    std::map<std::type_index, const ComponentClass*> m_byType;
    // classOf's answers by type_info address, so that copying a template compares no type names.
    // Main thread only, as components are.
    mutable std::unordered_map<const std::type_info*, const ComponentClass*> m_byTypeInfo;
};

// The pieces that VELNOR_COMPONENT's arguments are made of.
namespace ComponentSpec {

template <class B>
struct Inherits {};
template <class B>
Inherits<B> inherits() {
    return {};
}

template <class C, class T>
struct MemberField {
    const char* name;
    T C::*member;
};
template <class C, class T>
requires(!std::is_function_v<T>) MemberField<C, T> field(const char* name, T C::*member) {
    return {name, member};
}

template <class CG, class G, class CS, class S>
struct AccessorField {
    const char* name;
    G (CG::*get)() const;
    void (CS::*set)(S);
};
template <class CG, class G, class CS, class S>
AccessorField<CG, G, CS, S> field(const char* name, G (CG::*get)() const, void (CS::*set)(S)) {
    return {name, get, set};
}

template <class C, class S>
struct SetterField {
    const char* name;
    void (C::*set)(S);
};
// A field that templates set but clones do not copy, because its value is
// already part of other fields (a rect transform's offsets).
template <class C, class S>
SetterField<C, S> field(const char* name, void (C::*set)(S)) {
    return {name, set};
}

template <class C, class R, class... A>
struct Method {
    const char* name;
    R (C::*call)(A...);
};
template <class C, class R, class... A>
Method<C, R, A...> method(const char* name, R (C::*call)(A...)) {
    static_assert(sizeof...(A) <= 1, "a bindable method takes at most one argument");
    return {name, call};
}

template <class C, class H>
struct Event {
    const char* name;
    H C::*hook;
};
template <class C, class H>
Event<C, H> event(const char* name, H C::*hook) {
    return {name, hook};
}

// How listeners are added to a notification hook.
template <class H, class = void>
struct HookTraits;
template <class... A>
struct HookTraits<std::vector<std::function<void(A...)>>> {
    using Listener = std::function<void(A...)>;
    static void add(std::vector<Listener>& hook, Listener listener) { hook.push_back(std::move(listener)); }
};
template <class H, class R, class L>
L hookListenerOf(R (H::*)(L));
template <class H>
struct HookTraits<H, std::void_t<decltype(hookListenerOf(&H::add))>> {
    using Listener = std::remove_cvref_t<decltype(hookListenerOf(&H::add))>;
    static void add(H& hook, Listener listener) { hook.add(std::move(listener)); }
};

template <class F>
struct ListenerSignature;
template <class... A>
struct ListenerSignature<std::function<void(A...)>> {
    static std::vector<std::type_index> argTypes() { return {typeid(std::remove_cvref_t<A>)...}; }
    static auto forwarding(Component* sender, std::function<void(const EventCall&)> listener) {
        return [sender, listener = std::move(listener)](A... args) {
            const std::array<const void*, sizeof...(A)> pointers{static_cast<const void*>(&args)...};
            listener(EventCall{sender, pointers});
        };
    }
};

template <class T>
constexpr bool isComponentPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<T>>>;

template <class T>
ComponentField makeField(const char* name, std::function<T(const Component&)> get,
                         std::function<void(Component&, T)> set) {
    using Codec = FieldCodec<T>;
    ComponentField field;
    field.name = name;
    field.typeName = Codec::typeName();
    field.shape = Codec::shape;
    if constexpr (Codec::shape == FieldShape::Value) {
        field.read = [](const nlohmann::json& value, std::any& out) {
            T parsed{};
            if (!Codec::read(value, parsed))
                return false;
            out = std::move(parsed);
            return true;
        };
        field.assign = [set](Component& component, const std::any& value) {
            set(component, std::any_cast<const T&>(value));
        };
    } else {
        field.assignReferences = [set](Component& component, std::span<Node* const> nodes) {
            T value{};
            bool found;
            if constexpr (Codec::shape == FieldShape::Reference)
                found = Codec::resolve(nodes.empty() ? nullptr : nodes.front(), value);
            else
                found = Codec::resolve(nodes, value);
            set(component, std::move(value));
            return found;
        };
    }
    if (get) {
        field.copy = [get, set](const Component& from, Component& to, const ObjectRemap& map) {
            set(to, Codec::remap(get(from), map));
        };
    }
    return field;
}

template <class R, class B>
void addSpec(ComponentClass& componentClass, Inherits<B>) {
    static_assert(std::is_base_of_v<B, R> && !std::is_same_v<B, R>);
    componentClass.setBase(typeid(B));
}

template <class R, class C, class T>
void addSpec(ComponentClass& componentClass, MemberField<C, T> spec) {
    static_assert(std::is_base_of_v<C, R>);
    const auto member = spec.member;
    componentClass.addField(makeField<T>(
        spec.name, [member](const Component& c) { return static_cast<const R&>(c).*member; },
        [member](Component& c, T value) { static_cast<R&>(c).*member = std::move(value); }));
}

template <class R, class CG, class G, class CS, class S>
void addSpec(ComponentClass& componentClass, AccessorField<CG, G, CS, S> spec) {
    static_assert(std::is_base_of_v<CG, R> && std::is_base_of_v<CS, R>);
    using T = std::remove_cvref_t<G>;
    const auto get = spec.get;
    const auto set = spec.set;
    componentClass.addField(makeField<T>(
        spec.name, [get](const Component& c) -> T { return (static_cast<const R&>(c).*get)(); },
        [set](Component& c, T value) { (static_cast<R&>(c).*set)(std::move(value)); }));
}

template <class R, class C, class S>
void addSpec(ComponentClass& componentClass, SetterField<C, S> spec) {
    static_assert(std::is_base_of_v<C, R>);
    using T = std::remove_cvref_t<S>;
    const auto set = spec.set;
    componentClass.addField(makeField<T>(
        spec.name, nullptr, [set](Component& c, T value) { (static_cast<R&>(c).*set)(std::move(value)); }));
}

template <class R, class C, class Result, class... A>
void addSpec(ComponentClass& componentClass, Method<C, Result, A...> spec) {
    static_assert(std::is_base_of_v<C, R>);
    ComponentMethod method;
    method.name = spec.name;
    const auto call = spec.call;
    if constexpr (sizeof...(A) == 0) {
        method.invoke = [call](Component& target, const EventCall&, int) {
            (static_cast<C&>(target).*call)();
        };
    } else {
        using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
        method.argType = &typeid(Arg);
        if constexpr (isComponentPointer<Arg>) {
            method.acceptsComponent = [](const Component* object) {
                return dynamic_cast<const std::remove_pointer_t<Arg>*>(object) != nullptr;
            };
        }
        method.invoke = [call](Component& target, const EventCall& event, int argIndex) {
            if constexpr (isComponentPointer<Arg>) {
                if (argIndex < 0) {
                    (static_cast<C&>(target).*call)(dynamic_cast<Arg>(event.sender));
                    return;
                }
            }
            (static_cast<C&>(target).*call)(*static_cast<const Arg*>(event.args[size_t(argIndex)]));
        };
    }
    componentClass.addMethod(std::move(method));
}

template <class R, class C, class H>
void addSpec(ComponentClass& componentClass, Event<C, H> spec) {
    static_assert(std::is_base_of_v<C, R>);
    using Listener = typename HookTraits<H>::Listener;
    ComponentEvent event;
    event.name = spec.name;
    event.argTypes = ListenerSignature<Listener>::argTypes();
    const auto hook = spec.hook;
    event.subscribe = [hook](Component& source, std::function<void(const EventCall&)> listener) {
        HookTraits<H>::add(static_cast<R&>(source).*hook,
                           Listener(ListenerSignature<Listener>::forwarding(&source, std::move(listener))));
    };
    componentClass.addEvent(std::move(event));
}

template <class R, class... Specs>
bool registerClass(const char* name, Specs... specs) {
    static_assert(std::is_base_of_v<Component, R>, "only components can be registered");
    ComponentClass componentClass(name, typeid(R));
    if constexpr (!std::is_abstract_v<R> && std::is_default_constructible_v<R>)
        componentClass.setFactory([](Node& node) -> Component* { return node.addComponent<R>(); });
    componentClass.setInstanceTest(
        [](const Component& component) { return dynamic_cast<const R*>(&component) != nullptr; });
    (addSpec<R>(componentClass, specs), ...);
    return ComponentRegistry::instance().add(std::move(componentClass));
}

} // namespace ComponentSpec

#define VELNOR_COMPONENT(Class, ...)                                                                         \
    struct VelnorComponentRegistration_##Class {                                                             \
        static bool run() {                                                                                  \
            using namespace ComponentSpec;                                                                   \
            return ComponentSpec::registerClass<Class>(#Class __VA_OPT__(, ) __VA_ARGS__);                   \
        }                                                                                                    \
    };                                                                                                       \
    inline const bool velnorComponentRegistered_##Class = VelnorComponentRegistration_##Class::run()

#define VELNOR_COMPONENT_FRIEND(Class) friend struct VelnorComponentRegistration_##Class
