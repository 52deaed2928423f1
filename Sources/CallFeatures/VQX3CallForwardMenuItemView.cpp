#include "VQX3CallForwardMenuItemView.h"

#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

VQX3CallForwardMenuItemView::VQX3CallForwardMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3CommonMenuItemView(std::move(node)) {
    addTick();
    describeTitle();
    addDescription(Qt::AlignLeft);
    m_descriptionTextField->setAccessibleDescription(m_menuItem->menuNodeDescription());
    if (!m_menuItem->automationIdentifier().isEmpty()) {
        m_descriptionTextField->setObjectName(m_menuItem->automationIdentifier() + QStringLiteral(".description"));
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Tick, title and arrow along the top; the tick keeps its place when the feature is off.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(5, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_tickView, 0, Qt::AlignTop);
    top->addSpacing(5);
    top->addWidget(m_titleTextField, 1, Qt::AlignTop);
    m_submenuIndicatorImageView->setFixedSize(20, 20);
    top->addWidget(m_submenuIndicatorImageView, 0, Qt::AlignTop);
    if (!m_menuItem->hasChildren()) {
        // The arrow's place stays free.
        QSizePolicy policy = m_submenuIndicatorImageView->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_submenuIndicatorImageView->setSizePolicy(policy);
    }
    column->addLayout(top);
    // The description starts under the title, below its bottom edge.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(30, 0, 0, 0);
    bottom->addWidget(m_descriptionTextField, 1);
    column->addLayout(bottom);
    column->addStretch(1);
    finishRow(nullptr);
}

void VQX3CallForwardMenuItemView::updateStateWithHighlightedState(bool highlighted) {
    VQX3CommonMenuItemView::updateStateWithHighlightedState(highlighted);
    // The second line takes the title's colour in every state.
    m_descriptionTextField->setTextColor(m_titleTextField->textColor());
}

void VQX3CallForwardMenuItemView::registerWithMenuItemViewFactory() {
    VQX3MenuItemViewFactory::registerViewMaker(
        MenuNodeType, [](const std::shared_ptr<VQX3MenuNode>& node) { return new VQX3CallForwardMenuItemView(node); });
}
