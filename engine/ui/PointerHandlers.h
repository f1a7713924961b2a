#pragma once

#include <typeinfo>

struct PointerEvent;

// Components take pointer events by implementing these. The event system
// sends each event to the first node, from the node under the pointer
// upwards, that has an enabled component taking it, and there to every such
// component of that node.

// Implemented by a component that takes only some of the kinds of event whose
// interfaces it implements, such as an event trigger without a wheel entry:
// the kinds it refuses go on to the nodes above, as if it did not implement
// them. `handler` is the interface's type, for example typeid(IScrollHandler).
class IPointerEventFilter {
public:
    virtual bool takesPointerEvent(const std::type_info& handler) const = 0;

protected:
    ~IPointerEventFilter() = default;
};

class IPointerEnterHandler {
public:
    virtual void onPointerEnter(PointerEvent& event) = 0;

protected:
    ~IPointerEnterHandler() = default;
};

class IPointerExitHandler {
public:
    virtual void onPointerExit(PointerEvent& event) = 0;

protected:
    ~IPointerExitHandler() = default;
};

class IPointerDownHandler {
public:
    virtual void onPointerDown(PointerEvent& event) = 0;

protected:
    ~IPointerDownHandler() = default;
};

class IPointerUpHandler {
public:
    virtual void onPointerUp(PointerEvent& event) = 0;

protected:
    ~IPointerUpHandler() = default;
};

class IPointerClickHandler {
public:
    virtual void onPointerClick(PointerEvent& event) = 0;

protected:
    ~IPointerClickHandler() = default;
};

class IInitializePotentialDragHandler {
public:
    virtual void onInitializePotentialDrag(PointerEvent& event) = 0;

protected:
    ~IInitializePotentialDragHandler() = default;
};

class IBeginDragHandler {
public:
    virtual void onBeginDrag(PointerEvent& event) = 0;

protected:
    ~IBeginDragHandler() = default;
};

class IDragHandler {
public:
    virtual void onDrag(PointerEvent& event) = 0;

protected:
    ~IDragHandler() = default;
};

class IEndDragHandler {
public:
    virtual void onEndDrag(PointerEvent& event) = 0;

protected:
    ~IEndDragHandler() = default;
};

class IScrollHandler {
public:
    virtual void onScroll(PointerEvent& event) = 0;

protected:
    ~IScrollHandler() = default;
};
