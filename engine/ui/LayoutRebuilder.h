#pragma once

#include "engine/ui/LayoutInterfaces.h"

class LayoutComponent;

// Runs layout. A rebuild lays out a subtree from its root down, widths first
// and heights second; every layout controller in it runs, parents before
// children and, on one node, size fitters before groups.
//
// Changes are marked and rebuilt once per frame, at FramePhase::Layout, from
// the outermost layout root that contains them (the topmost node of an
// unbroken chain of layout groups above the change). Code that must read
// final sizes at once calls forceRebuild.
class LayoutRebuilder {
public:
    // Lays out the subtree of `root` now. With HiddenNodes::Include, nodes
    // hidden by themselves or an ancestor are laid out too (a hidden child is
    // still left out of its parent's group).
    static void forceRebuild(RectTransform* root, HiddenNodes hidden = HiddenNodes::Skip);

    // Marks the layout that `rect` takes part in for the next frame's rebuild.
    static void markLayoutForRebuild(RectTransform* rect);

    // Rebuilds what was marked and what changed under a watched controller
    // since its last layout. The frame's Layout phase calls it.
    static void rebuildPending();

    // How a watched controller hears of changes it is not told about: a
    // visible change on its node or below (UiVersion::bump(node) calls this
    // for every watched node on the way up), or a size change of an ancestor
    // that its node stretches with (RectTransform calls noteResized). Only
    // the controllers that heard of one compare what their layout depended on.
    static void noteChange(RectTransform& rect);
    static void noteResized(RectTransform& rect);

private:
    friend class LayoutComponent;

    static void watch(LayoutComponent& component);
    static void unwatch(LayoutComponent& component);
    static void checkNotedChanges();
};
