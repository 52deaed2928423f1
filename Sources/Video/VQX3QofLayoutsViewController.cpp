#include "VQX3QofLayoutsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Video/VQX3LayoutsPanel.h"

#include <QVBoxLayout>

VQX3QofLayoutsViewController::VQX3QofLayoutsViewController(std::shared_ptr<VQX3CallSession> callSession,
                                                           QWidget* parent)
    : QWidget(parent), m_callSession(std::move(callSession)) {
    setObjectName(VQX3AutomationQofLayoutsViewControllerIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3MSSLayoutsLayoutSectionTitle", "Layout"));
    VQX3LayoutsPanel::applyPanelLook(this, true);
    setFixedWidth(200);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(10);
    m_displayName =
        VQX3LayoutsPanel::checkToggle(this, VQX3AutomationQofLayoutsViewDisplayNameButtonIdentifier,
                                      VQX3LocalizedString("VQX3QofLayoutsViewDisplayNameButtonTitle", "Display Name"));
    m_cameraPreview = VQX3LayoutsPanel::checkToggle(
        this, VQX3AutomationQofLayoutsViewCameraPreviewButtonIdentifier,
        VQX3LocalizedString("VQX3QofLayoutsViewCameraPreviewButtonTitle", "Hide Self-View"));
    column->addWidget(m_displayName);
    column->addWidget(m_cameraPreview);
    connect(m_displayName, &QAbstractButton::clicked, this, [this] { displayNameToggled(m_displayName->state()); });
    connect(m_cameraPreview, &QAbstractButton::clicked, this,
            [this] { cameraPreviewToggled(m_cameraPreview->state()); });
    if (m_callSession) {
        auto& center = NotificationCenter::defaultCenter();
        const QVariant call = QVariant::fromValue(m_callSession->callId());
        m_tokens.push_back(center.addObserver(
            VQX3ConferenceActiveTalkerVisibilityDidChangeNotification,
            [this](const Notification&) { m_displayName->setState(!m_callSession->conferenceActiveTalkerHidden()); },
            this, call));
        m_tokens.push_back(center.addObserver(
            VQX3CallCameraPreviewVisibilityDidChangeNotification,
            [this](const Notification&) { m_cameraPreview->setState(!m_callSession->cameraPreviewVisible()); }, this,
            call));
    }
    viewWillAppear();
}

void VQX3QofLayoutsViewController::viewWillAppear() {
    if (!m_callSession) {
        return;
    }
    m_displayName->setState(!m_callSession->conferenceActiveTalkerHidden());
    m_cameraPreview->setState(!m_callSession->cameraPreviewVisible());
}

void VQX3QofLayoutsViewController::displayNameToggled(bool on) {
    if (m_callSession) {
        m_callSession->setConferenceActiveTalkerHidden(!on);
    }
}

void VQX3QofLayoutsViewController::cameraPreviewToggled(bool on) {
    if (m_callSession) {
        m_callSession->setCameraPreviewVisible(!on);
    }
}
