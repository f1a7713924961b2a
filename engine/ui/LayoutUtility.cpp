/*
 * Collects the sizes that a node's components ask for and remembers them for one layout pass. Each
 * size query opens a nested LayoutPass, finds the node's size-giving components on first use, lets
 * them compete by priority and stores the winner in a per-node table that the whole outermost pass
 * shares. That table, the pass id and the hidden-node mode sit in one static state without
 * locking, so passes and queries belong on one thread.
 */
#include "engine/ui/LayoutUtility.h"

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"

#include <climits>
#include <unordered_map>
#include <vector>

namespace {

// A component that asks for sizes: a layout element, or a text.
struct SizeSource {
    ILayoutElement* element;
    const Text* text;
};

// What one pass knows about a node: the components that ask for its sizes,
// found once, and the sizes worked out so far.
struct KnownSizes {
    bool sourcesFound = false;
    std::vector<SizeSource> sources;
    float values[2][3] = {};
    // One byte per axis: bit p is set once values[axis][p] holds an answer, so a stored 0 differs
    // from a size not yet asked for.
    uint8_t known[2] = {};
};

struct PassState {
    int depth = 0;
    uint64_t id = 0;
    HiddenNodes hidden = HiddenNodes::Skip;
    // References to entries stay valid while others are added.
    std::unordered_map<const RectTransform*, KnownSizes> sizes;
};

PassState& passState() {
    static PassState state;
    return state;
}

// A text asks for the room it needs, at its current width for the height,
// at priority 0; it has no minimum and no flexibility.
float textSize(const Text& text, LayoutProperty property, Axis axis) {
    // The minimum of 0 competes and beats elements of negative priority, while the flexible -1
    // counts as no answer and lets them win.
    if (property != LayoutProperty::Preferred)
        return property == LayoutProperty::Min ? 0.0f : -1.0f;
    return axis == Axis::Horizontal ? text.preferredWidth() : text.preferredHeight();
}

void findSources(const Node& node, KnownSizes& known) {
    known.sourcesFound = true;
    for (size_t i = 0; i < node.componentCount(); ++i) {
        Component* component = node.component(i);
        if (!LayoutUtility::takesPart(*component))
            continue;
        // A component that is both an element and a text is entered once, as an element.
        if (auto* element = componentCast<ILayoutElement>(component))
            known.sources.push_back({element, nullptr});
        else if (const auto* text = componentCast<Text>(component))
            known.sources.push_back({nullptr, text});
    }
}

// A negative value means no wish and is skipped whatever its priority. With 120 at priority 0 and
// 80 at priority 1 the result is 80; if the second gives -1 instead, it is 120.
float askedSize(const KnownSizes& known, LayoutProperty property, Axis axis) {
    float best = -1;
    int bestPriority = INT_MIN;
    for (const SizeSource& source : known.sources) {
        const int priority = source.element ? source.element->layoutPriority() : 0;
        const float value = source.element ? source.element->layoutValue(property, axis)
                                           : textSize(*source.text, property, axis);
        if (value < 0)
            continue;
        if (priority > bestPriority || (priority == bestPriority && value > best)) {
            best = value;
            bestPriority = priority;
        }
    }
    return best < 0 ? 0 : best;
}

} // namespace

LayoutPass::LayoutPass(HiddenNodes hidden) {
    PassState& state = passState();
    // An inner pass ignores its own `hidden` argument: size() opens one with the default, yet
    // inside an Include pass the mode stays Include.
    if (state.depth++ > 0)
        return;
    ++state.id;
    state.hidden = hidden;
    state.sizes.clear();
}

LayoutPass::~LayoutPass() {
    PassState& state = passState();
    if (--state.depth == 0)
        state.sizes.clear();
}

uint64_t LayoutPass::id() {
    return passState().id;
}

HiddenNodes LayoutPass::hiddenNodes() {
    return passState().hidden;
}

namespace LayoutUtility {

float size(RectTransform& rect, LayoutProperty property, Axis axis) {
    LayoutPass pass;
    KnownSizes& known = passState().sizes[&rect];
    if (!known.sourcesFound)
        findSources(*rect.node(), known);
    const int a = axisIndex(axis);
    const int p = static_cast<int>(property);
    const auto bit = static_cast<uint8_t>(1u << p);
    // A stored value is not asked for again in this pass, even if the component would now answer
    // differently. A text's height therefore has to be read after its width is set.
    if (!(known.known[a] & bit)) {
        known.values[a][p] = askedSize(known, property, axis);
        known.known[a] |= bit;
    }
    return known.values[a][p];
}

float minSize(RectTransform& rect, Axis axis) {
    return size(rect, LayoutProperty::Min, axis);
}

float preferredSize(RectTransform& rect, Axis axis) {
    const float min = minSize(rect, axis);
    const float preferred = size(rect, LayoutProperty::Preferred, axis);
    return preferred > min ? preferred : min;
}

float flexibleSize(RectTransform& rect, Axis axis) {
    return size(rect, LayoutProperty::Flexible, axis);
}

bool takesPart(const Component& component) {
    if (component.destroyPending())
        return false;
    // The mode keeps its last value after a pass ends, so it counts only while the depth is above
    // zero.
    if (passState().depth > 0 && passState().hidden == HiddenNodes::Include)
        return component.enabled();
    return component.isActiveAndEnabled();
}

bool countsInGroup(const Node& child) {
    // Tests the child's own flag, not its ancestors', so children of a hidden group still count
    // when hidden nodes are laid out.
    if (!child.activeSelf() || child.destroyPending() || !RectTransform::of(&child))
        return false;
    for (size_t i = 0; i < child.componentCount(); ++i) {
        const Component* component = child.component(i);
        auto* ignorer = componentCast<ILayoutIgnorer>(component);
        if (ignorer && takesPart(*component) && ignorer->ignoreLayout())
            return false;
    }
    return true;
}

} // namespace LayoutUtility
