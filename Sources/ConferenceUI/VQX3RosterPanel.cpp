#include "VQX3RosterPanel.h"

#include "VQX3ConferenceRosterParticipantListViewController.h"
#include "VQX3MovementCameraWindowController.h"

#include <QVBoxLayout>

VQX3RosterPanel::VQX3RosterPanel(const std::shared_ptr<VQX3CallSession>& callSession, QWidget* parent)
    : QWidget(parent) {
    setObjectName(AutomationIdentifier);
    VQX3MovementCameraWindowController::installAsParticipantMenuOpener();
    setAccessibleName(QStringLiteral("Participants"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_controller = VQX3ConferenceRosterParticipantListViewController::make(callSession, this);
    layout->addWidget(m_controller->listView());
}

VQX3RosterPanel::~VQX3RosterPanel() { m_controller->closeAllMenus(); }

void VQX3RosterPanel::setVideoDetachedFromRoster(bool detached) { m_controller->setVideoDetachedFromRoster(detached); }

// The roster's menus do not outlive the roster on screen.
void VQX3RosterPanel::hideEvent(QHideEvent* event) {
    m_controller->closeAllMenus();
    QWidget::hideEvent(event);
}
