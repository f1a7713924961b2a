/*
 * Tells the layout rebuilder when a component's layout may be out of date. Enabling, disabling and
 * setDirty() mark the rectangle directly. For changes nobody reports, recordInputs() stores a
 * digest of the inputs and inputsChanged() computes it again to compare.
 */
#include "engine/ui/LayoutComponent.h"

#include "engine/core/ComponentCast.h"
#include "engine/core/Node.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstring>

namespace {

uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The multiplier is odd, so two different values mixed into the same digest always give different
// results.
uint64_t mix(uint64_t digest, uint64_t value) {
    return (digest ^ value) * 0x100000001b3ull;
}

Text* textOf(const Node& node) {
    return findUiPart<Text>(node);
}
} // namespace

RectTransform* LayoutComponent::rectTransform() const {
    return RectTransform::of(node());
}

void LayoutComponent::setDirty() {
    if (isActiveAndEnabled())
        LayoutRebuilder::markLayoutForRebuild(rectTransform());
}

void LayoutComponent::OnEnable() {
    if (componentCast<ILayoutController>(this))
        LayoutRebuilder::watch(*this);
    LayoutRebuilder::markLayoutForRebuild(rectTransform());
}

void LayoutComponent::OnDisable() {
    LayoutRebuilder::unwatch(*this);
    // Marked directly, since setDirty() does nothing once the component no longer counts as active
    // and enabled.
    LayoutRebuilder::markLayoutForRebuild(rectTransform());
}

// Texts do not tell layout that they changed; their versions show it.
void LayoutComponent::recordInputs() {
    m_texts.clear();
    const Node* self = node();
    if (Text* text = textOf(*self))
        m_texts.emplace_back(text);
    // Only a group depends on its children's texts; other components track just the text on their
    // own node.
    if (componentCast<ILayoutGroup>(this))
        for (size_t i = 0; i < self->childCount(); ++i)
            if (Text* text = textOf(*self->child(i)))
                m_texts.emplace_back(text);
    // Must follow the filling of m_texts, which the digest reads.
    m_recordedInputs = inputDigest();
}

bool LayoutComponent::inputsChanged() const {
    return inputDigest() != m_recordedInputs;
}

uint64_t LayoutComponent::inputDigest() const {
    uint64_t digest = 0xcbf29ce484222325ull;
    if (const RectTransform* rect = rectTransform()) {
        const Vec2 size = rect->size();
        digest = mix(digest, bitsOf(size.x));
        digest = mix(digest, bitsOf(size.y));
    }
    const Node* self = node();
    digest = mix(digest, self->childCount());
    // Hiding a child turns its 1 into a 2, so the digest changes though the child count does not.
    for (size_t i = 0; i < self->childCount(); ++i)
        digest = mix(digest, self->child(i)->activeSelf() ? 1 : 2);
    // A reference that has become empty counts as version 0.
    for (const Ref<Text>& text : m_texts)
        digest = mix(digest, text ? text->version() : 0);
    return digest;
}
