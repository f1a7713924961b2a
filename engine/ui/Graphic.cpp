/*
 * Holds the state common to drawn UI elements and announces its changes. Colour and material
 * setters go through the virtual setVerticesDirty(), which raises the graphic's own version and
 * bumps UiVersion for its node; enabling and disabling bump UiVersion alone.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiVersion.h"

VELNOR_COMPONENT(Graphic, field("color", &Graphic::color, &Graphic::setColor),
                 field("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget));

Graphic::~Graphic() = default;

void Graphic::setColor(const Color& color) {
    if (color == m_color)
        return;
    m_color = color;
    setVerticesDirty();
}

void Graphic::setMaterial(std::shared_ptr<Material> material) {
    if (material == m_material)
        return;
    m_material = std::move(material);
    setVerticesDirty();
}

RectTransform* Graphic::rectTransform() const {
    return RectTransform::of(node());
}

void Graphic::setVerticesDirty() {
    ++m_version;
    UiVersion::bump(node());
}

// The point is brought into local space first, where rect() is measured; a graphic without a
// rectangle is not hit.
bool Graphic::raycast(Vec2 worldPoint) const {
    const RectTransform* rect = rectTransform();
    return rect && rect->rect().contains(rect->worldToLocal(worldPoint));
}

Rect Graphic::localDrawBounds() const {
    const RectTransform* rect = rectTransform();
    return rect ? rect->rect() : Rect{};
}

void Graphic::OnEnable() {
    UiVersion::bump(node());
}

void Graphic::OnDisable() {
    UiVersion::bump(node());
}
