#pragma once

#include <QWidget>

#include <memory>

class VQX3CallSession;
class VQX3ConferenceRosterParticipantListViewController;

// The conference roster as one widget, for the conference window's left panel: made
// with the conference's call session, it follows the conference until it is destroyed.
class VQX3RosterPanel : public QWidget {
    Q_OBJECT
public:
    inline static const QString AutomationIdentifier = QStringLiteral("VQX3AutomationConferenceRosterIdentifier");

    explicit VQX3RosterPanel(const std::shared_ptr<VQX3CallSession>& callSession, QWidget* parent = nullptr);
    ~VQX3RosterPanel() override;

    std::shared_ptr<VQX3ConferenceRosterParticipantListViewController> controller() const { return m_controller; }
    // Whether the conference video is shown elsewhere than in this panel.
    void setVideoDetachedFromRoster(bool detached);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::shared_ptr<VQX3ConferenceRosterParticipantListViewController> m_controller;
};
