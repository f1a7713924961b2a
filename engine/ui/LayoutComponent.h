#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <vector>

class RectTransform;
class Text;

// Base of the layout components. Enabling, disabling or changing one marks
// its node's layout for the next rebuild. A controller (a group or a fitter)
// is also watched while it is live: when what it lays out changes without
// telling it (a child shown or hidden, its own rectangle resized by code), the
// next frame's rebuild sees it.
class LayoutComponent : public Component {
public:
    RectTransform* rectTransform() const;

    // For the rebuilder: a controller notes what its layout depended on after
    // each rebuild, and compares it when it hears of a change (see
    // LayoutRebuilder::noteChange).
    void recordInputs();
    bool inputsChanged() const;

protected:
    LayoutComponent() = default;

    // Marks the layout that this component takes part in for rebuilding.
    void setDirty();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class LayoutRebuilder;

    // A digest of what the controller's last layout depended on that it is
    // not told about: its own size, which children are shown, and the texts
    // on its node and its children.
    uint64_t inputDigest() const;

    // The texts whose versions the digest covers, found when inputs are
    // recorded so that the frame's check needs no component lookups.
    std::vector<Ref<Text>> m_texts;

    uint64_t m_recordedInputs = 0;
    // Counted on its node's RectTransform while true.
    bool m_watched = false;
};
