#include "VQX3QofLayoutsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"

#include <QVBoxLayout>

VQX3QofLayoutsViewController::VQX3QofLayoutsViewController(std::shared_ptr<VQX3CallSession> callSession,
                                                           QWidget* parent)
    : QWidget(parent), m_callSession(std::move(callSession)) {
    setObjectName(VQX3AutomationQofLayoutsViewControllerIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3MSSLayoutsLayoutSectionTitle", "Layout"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_layoutsView = new VQX3QofLayoutsView(this, this);
    layout->addWidget(m_layoutsView);
    setFixedWidth(VQX3QofLayoutsView::Width);
    if (m_callSession) {
        auto& center = NotificationCenter::defaultCenter();
        const QVariant call = QVariant::fromValue(m_callSession->callId());
        m_tokens.push_back(center.addObserver(
            VQX3ConferenceActiveTalkerVisibilityDidChangeNotification,
            [this](const Notification&) {
                m_layoutsView->setDisplayNameButtonState(!m_callSession->participants().conferenceActiveTalkerHidden());
            },
            this, call));
        m_tokens.push_back(center.addObserver(
            VQX3CallCameraPreviewVisibilityDidChangeNotification,
            [this](const Notification&) {
                m_layoutsView->setCameraPreviewButtonState(!m_callSession->media().cameraPreviewVisible());
            },
            this, call));
    }
    viewWillAppear();
}

VQX3QofLayoutsViewController::~VQX3QofLayoutsViewController() {
    m_tokens.clear();
    m_layoutsView->setDelegate(nullptr);
}

void VQX3QofLayoutsViewController::viewWillAppear() {
    if (!m_callSession) {
        return;
    }
    m_layoutsView->setDisplayNameButtonState(!m_callSession->participants().conferenceActiveTalkerHidden());
    m_layoutsView->setCameraPreviewButtonState(!m_callSession->media().cameraPreviewVisible());
}

void VQX3QofLayoutsViewController::displayNameToggled(bool on) {
    if (m_callSession) {
        m_callSession->participants().setConferenceActiveTalkerHidden(!on);
    }
}

void VQX3QofLayoutsViewController::cameraPreviewToggled(bool on) {
    if (m_callSession) {
        m_callSession->media().setCameraPreviewVisible(!on);
    }
}
