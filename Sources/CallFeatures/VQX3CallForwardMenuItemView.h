#pragma once

#include "Sources/Toolkit/VQX3MenuItemViews.h"

// The row of a forwarding menu node: a tick that shows whether the node's feature is
// on, the title, the submenu arrow and, on a second line under the title, the node's
// description; an optional separator closes the row.
class VQX3CallForwardMenuItemView : public VQX3CommonMenuItemView {
    Q_OBJECT
public:
    // The menu node type this row shows.
    static constexpr qint64 MenuNodeType = 6;

    explicit VQX3CallForwardMenuItemView(std::shared_ptr<VQX3MenuNode> node);

    void updateStateWithHighlightedState(bool highlighted) override;

    // Has the menu item view factory make this row for every forwarding node.
    static void registerWithMenuItemViewFactory();
};
