#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;
class VQX3CallSession;
class VQX3CallMenusSession;
class VQX3CollaborationSession;
class VQX3MainWindowSession;
class VQX3ConferenceRosterParticipantListViewController;

// The conference roster as one widget, for the conference window's left panel: made
// with the conference's call session, it follows the conference until it is destroyed.
// A two-party call whose content sharing opened the window gets the two-row roster,
// which gives way to the conference's roster once the call becomes a conference.
class VQX3RosterPanel : public QWidget {
    Q_OBJECT
public:
    inline static const QString AutomationIdentifier = QStringLiteral("VQX3AutomationConferenceRosterIdentifier");

    // The call's participant list over the signed-in user's session.
    VQX3RosterPanel(std::shared_ptr<VQX3MainWindowSession> session,
                    std::shared_ptr<VQX3CollaborationSession> collaborations,
                    std::shared_ptr<VQX3CallMenusSession> menus, const std::shared_ptr<VQX3CallSession>& callSession,
                    QWidget* parent = nullptr);
    ~VQX3RosterPanel() override;

    std::shared_ptr<VQX3ConferenceRosterParticipantListViewController> controller() const { return m_controller; }
    // Whether the conference video is shown elsewhere than in this panel.
    void setVideoDetachedFromRoster(bool detached);
    void callDidChangeConferenceStatus();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void load(std::shared_ptr<VQX3ConferenceRosterParticipantListViewController> controller);

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3CollaborationSession> m_collaborations;
    const std::shared_ptr<VQX3CallMenusSession> m_menus;
    std::shared_ptr<VQX3CallSession> m_callSession;
    std::shared_ptr<VQX3ConferenceRosterParticipantListViewController> m_controller;
    QVBoxLayout* m_layout = nullptr;
    bool m_videoDetachedFromRoster = false;
    ObserverToken m_conferenceStatusToken;
};
