#pragma once

#include "engine/core/ClassName.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

// A component of which one instance exists. `instance()` creates it on first
// use, on a root node named after the class that survives scene loads. An
// instance made some other way (a scene that holds it) becomes the instance
// when none exists yet.
template <class T>
class SingleInstance : public Component {
public:
    static T* instance() {
        if (Component* existing = s_instance.get())
            return static_cast<T*>(existing);
        Node* node = Node::create(std::string(className<T>()));
        node->dontDestroyOnLoad();
        return node->addComponent<T>();
    }
    static bool hasInstance() { return s_instance.get() != nullptr; }

protected:
    SingleInstance() {
        if (!s_instance)
            s_instance = this;
    }
    ~SingleInstance() override {
        if (s_instance.get() == this)
            s_instance = nullptr;
    }

private:
    // Held as the base: the derived part does not exist yet while this constructor runs.
    inline static Ref<Component> s_instance;
};
