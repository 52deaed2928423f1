#include "VQX3ParticipantsFilterItemView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include <QHBoxLayout>

VQX3ParticipantsFilterItemView::VQX3ParticipantsFilterItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3CommonMenuItemView(std::move(node)) {
    m_disabledKeepsArrow = false;
    m_descriptionColor = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray"));
    addDescription(Qt::AlignLeft);
    addTick();
    // A disabled entry (the current choice) keeps the normal checkmark.
    m_disabledTick = m_normalTick;
    describeTitle();
    const QFont font = VQX3FontExtension::fontWithName(
        VQX3FontExtension::fontNameForKeyPath(QStringLiteral("VQX3HelveticaNeue")).toString(), 11);
    m_titleTextField->setFont(font);
    m_descriptionTextField->setFont(font);
    // Checkmark, title and description on one line, 5 points from either edge and 15
    // between the title and its description.
    QHBoxLayout* row = makeRow(5, 5);
    row->addWidget(m_tickView);
    row->addSpacing(5);
    row->addWidget(m_titleTextField);
    row->addSpacing(15);
    row->addWidget(m_descriptionTextField, 1);
    addArrow(row, 0);
    finishRow(row);
}

void VQX3ParticipantsFilterItemView::updateStateWithHighlightedState(bool highlighted) {
    VQX3CommonMenuItemView::updateStateWithHighlightedState(highlighted);
    // The description stays grey in every state.
    m_descriptionTextField->setTextColor(m_descriptionColor);
}

void VQX3ParticipantsFilterItemView::registerWithMenuItemViewFactory() {
    VQX3MenuItemViewFactory::registerViewMaker(MenuNodeType, [](const std::shared_ptr<VQX3MenuNode>& node) {
        return new VQX3ParticipantsFilterItemView(node);
    });
}
