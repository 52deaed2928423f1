#include "VQX3RosterPanel.h"

#include "VQX3ConferenceRosterParticipantListViewController.h"
#include "VQX3MovementCameraWindowController.h"

#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"

#include <QPointer>
#include <QVBoxLayout>

VQX3RosterPanel::VQX3RosterPanel(std::shared_ptr<VQX3MainWindowSession> session,
                                 std::shared_ptr<VQX3CollaborationSession> collaborations,
                                 std::shared_ptr<VQX3CallMenusSession> menus,
                                 const std::shared_ptr<VQX3CallSession>& callSession, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_collaborations(std::move(collaborations)),
      m_menus(std::move(menus)), m_callSession(callSession) {
    Q_ASSERT(m_session && m_collaborations && m_menus);
    setObjectName(AutomationIdentifier);
    VQX3MovementCameraWindowController::installAsParticipantMenuOpener(m_session);
    setAccessibleName(QStringLiteral("Participants"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (callSession && callSession->sharing().isP2PCallBFCPSharingActive()) {
        load(VQX3BFCPConferenceRosterParticipantListViewController::make(m_session, m_collaborations, m_menus,
                                                                         callSession, this));
    } else {
        load(VQX3ConferenceRosterParticipantListViewController::make(m_session, m_collaborations, m_menus, callSession,
                                                                     this));
    }
    QPointer<VQX3RosterPanel> guard(this);
    m_conferenceStatusToken = NotificationCenter::defaultCenter().addObserver(
        VQX3CallDidChangeConferenceStatus, [guard](const Notification&) {
            if (guard) {
                guard->callDidChangeConferenceStatus();
            }
        });
}

VQX3RosterPanel::~VQX3RosterPanel() { m_controller->closeAllMenus(); }

void VQX3RosterPanel::load(std::shared_ptr<VQX3ConferenceRosterParticipantListViewController> controller) {
    if (m_controller) {
        m_controller->closeAllMenus();
        if (QWidget* old = m_controller->listView()) {
            m_layout->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    }
    m_controller = std::move(controller);
    m_controller->setVideoDetachedFromRoster(m_videoDetachedFromRoster);
    m_layout->addWidget(m_controller->listView());
}

// A two-party call that has become a conference, not one merged from calls, shows the
// conference's participants from now on.
void VQX3RosterPanel::callDidChangeConferenceStatus() {
    if (m_controller->type() == 1 && m_callSession && m_callSession->isConference() &&
        !m_callSession->isYQConference()) {
        load(VQX3ConferenceRosterParticipantListViewController::make(m_session, m_collaborations, m_menus,
                                                                     m_callSession, this));
    }
}

void VQX3RosterPanel::setVideoDetachedFromRoster(bool detached) {
    m_videoDetachedFromRoster = detached;
    m_controller->setVideoDetachedFromRoster(detached);
}

// The roster's menus do not outlive the roster on screen.
void VQX3RosterPanel::hideEvent(QHideEvent* event) {
    m_controller->closeAllMenus();
    QWidget::hideEvent(event);
}
