#pragma once

#include "engine/ui/LayoutComponent.h"
#include "engine/ui/LayoutInterfaces.h"

#include <optional>

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own node, on each axis where it fits, to what the node asks for:
// its minimum or preferred size (for example the height a text needs, or
// what a layout group on the same node needs for its children).
class ContentSizeFitter final : public LayoutComponent, public ILayoutSelfController {
public:
    FitMode horizontalFit() const { return m_fit[0]; }
    void setHorizontalFit(FitMode fit);
    FitMode verticalFit() const { return m_fit[1]; }
    void setVerticalFit(FitMode fit);

    // The size this fitter gives its node on the axis; none where it does not fit.
    std::optional<float> fittedSize(Axis axis);

    void setLayout(Axis axis) override;

private:
    void setFit(FitMode& field, FitMode fit);

    FitMode m_fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};
