#include "VQX3QofLayoutsView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Video/VQX3LayoutsPanel.h"

#include <QVBoxLayout>

VQX3QofLayoutsView::VQX3QofLayoutsView(VQX3QofLayoutsViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate) {
    setObjectName(VQX3AutomationQofLayoutsViewIdentifier);
    VQX3LayoutsPanel::applyPanelLook(this, true);
    setFixedWidth(Width);
    auto* column = new QVBoxLayout(this);
    // 6 points from the left, the top and the bottom; 10 between the two switches.
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(10);
    m_displayName =
        VQX3LayoutsPanel::checkToggle(this, VQX3AutomationQofLayoutsViewDisplayNameButtonIdentifier,
                                      VQX3LocalizedString("VQX3QofLayoutsViewDisplayNameButtonTitle", "Display Name"));
    m_cameraPreview = VQX3LayoutsPanel::checkToggle(
        this, VQX3AutomationQofLayoutsViewCameraPreviewButtonIdentifier,
        VQX3LocalizedString("VQX3QofLayoutsViewCameraPreviewButtonTitle", "Hide Self-View"));
    for (VQX3ToggleButton* toggle : {m_displayName, m_cameraPreview}) {
        toggle->setTitleBaselineOffset(2);
    }
    column->addWidget(m_displayName);
    column->addWidget(m_cameraPreview);
    connect(m_displayName, &QAbstractButton::clicked, this, &VQX3QofLayoutsView::displayNameToggleButtonClicked);
    connect(m_cameraPreview, &QAbstractButton::clicked, this, &VQX3QofLayoutsView::cameraPreviewToggleButtonClicked);
}

void VQX3QofLayoutsView::setDisplayNameButtonState(bool on) { m_displayName->setState(on); }

void VQX3QofLayoutsView::setCameraPreviewButtonState(bool on) { m_cameraPreview->setState(on); }

void VQX3QofLayoutsView::displayNameToggleButtonClicked() {
    if (m_delegate) {
        m_delegate->displayNameToggled(m_displayName->state());
    }
}

void VQX3QofLayoutsView::cameraPreviewToggleButtonClicked() {
    if (m_delegate) {
        m_delegate->cameraPreviewToggled(m_cameraPreview->state());
    }
}
