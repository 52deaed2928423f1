#pragma once

#include "Sources/Toolkit/VQX3MenuItemViews.h"

// An entry of the roster's filter and sorting menus (menu node type 7): a checkmark on
// the current choice, the title and, in grey, what the choice holds ("5 people"), on
// one line.
class VQX3ParticipantsFilterItemView : public VQX3CommonMenuItemView {
    Q_OBJECT
public:
    static constexpr qint64 MenuNodeType = 7;

    explicit VQX3ParticipantsFilterItemView(std::shared_ptr<VQX3MenuNode> node);
    void updateStateWithHighlightedState(bool highlighted) override;

    QColor normalDescriptionTextColor() const { return m_descriptionColor; }
    QColor disabledDescriptionTextColor() const { return m_descriptionColor; }
    QColor highlightedDescriptionTextColor() const { return m_descriptionColor; }

    // Makes the menus draw their type-7 entries with this view.
    static void registerWithMenuItemViewFactory();

private:
    QColor m_descriptionColor;
};
