#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The menu bar's "Active Call" submenu of the Call menu.
inline const QString VQX3AutomationMainMenuActiveCallItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuActiveCallItemIdentifier");

class QAction;
class QMenu;
class VQX3CallSession;
class VQX3CallSessionManager;
class VQX3CallsSession;
class VQX3CallMenusSession;

// The menu bar's Call menu: answer, hang up, hold, mute, video, transfer, conference and
// the call-quality window. It keeps its own ordered list of the calls it was told of,
// and after every change sets which items are enabled, which of Hold/Unhold and
// Mute/Unmute carries the shortcut, and which items the application mode shows. The
// menu never enables an item by itself: an item is what this controller last set.
class VQX3CallMainMenuController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallMainMenuController");

    // What it asks of the rest of the program: the call engine, the client's mode and
    // configuration, and the call menus' windows. A test derives to answer anew.
    class Services {
    public:
        virtual ~Services() = default;
        virtual std::shared_ptr<VQX3CallSessionManager> callSessionManager() = 0;
        virtual std::optional<VQXLApplicationMode> applicationMode() = 0; // none while no client exists
        virtual bool conferenceFactoryConfigured();
        virtual void showTransferDialPad(qint64 callId);
        virtual void showCallStatistics(qint64 callId);
    };

    // The signed-in user's calls and client, and the rest as Services answers them.
    class SessionServices final : public Services {
    public:
        SessionServices(std::shared_ptr<VQX3CallsSession> session, std::shared_ptr<VQX3CallMenusSession> menus);
        std::shared_ptr<VQX3CallSessionManager> callSessionManager() override;
        std::optional<VQXLApplicationMode> applicationMode() override;
        void showTransferDialPad(qint64 callId) override;

    private:
        const std::shared_ptr<VQX3CallsSession> m_session;
        const std::shared_ptr<VQX3CallMenusSession> m_menus;
    };

    explicit VQX3CallMainMenuController(std::shared_ptr<Services> services, QObject* parent = nullptr);
    ~VQX3CallMainMenuController() override;

    // Adds the fourteen items to the menu, titles them and sets them from the calls.
    void attachToMenu(QMenu* menu);

    QAction* answerAudioMenuItem() const { return m_answerAudio; }
    QAction* answerVideoMenuItem() const { return m_answerVideo; }
    QAction* hangUpMenuItem() const { return m_hangUp; }
    QAction* holdMenuItem() const { return m_hold; }
    QAction* unholdMenuItem() const { return m_unhold; }
    QAction* muteMenuItem() const { return m_mute; }
    QAction* unmuteMenuItem() const { return m_unmute; }
    QAction* pauseVideoMenuItem() const { return m_pauseVideo; }
    QAction* unpauseVideoMenuItem() const { return m_unpauseVideo; }
    QAction* escalateToVideoMenuItem() const { return m_escalateToVideo; }
    QAction* deescalateVideoMenuItem() const { return m_deescalateVideo; }
    QAction* transferCallMenuItem() const { return m_transfer; }
    QAction* escalateToConferenceMenuItem() const { return m_escalateToConference; }
    QAction* callStatisticsMenuItem() const { return m_callStatistics; }
    const QList<qint64>& callIdArray() const { return m_callIds; }

    void answerAudioCall();
    void answerVideoCall();
    void hangUpCall();
    void holdCall();
    void unholdCall();
    void muteCall();
    void unmuteCall();
    void pauseVideo();
    void unpauseVideo();
    void escalateToVideo();
    void deescalateVideo();
    void transferCall();
    void escalateToConference();
    void showCallStatistics();

    void setupCallMenuItems();
    void setupMenuItemsVisibility();

    // The classes of a call in the list.
    enum class CallClass { None, Incoming, Active, Initiating, Held };
    static CallClass classify(const VQX3CallSession* session);

private:
    QAction* addItem(QMenu* menu, const QString& field, const char* key, const char* english,
                     void (VQX3CallMainMenuController::*action)());
    std::shared_ptr<VQX3CallSessionManager> sessions() const;
    std::shared_ptr<VQX3CallSession> lastCallOfClass(CallClass wanted) const;
    std::shared_ptr<VQX3CallSession> activeCall() const;
    void setupIncomingCallMenuItems();
    void setupHangUpMenuItems();
    void setupActiveCallMenuItems();
    void setHoldMenuItemEnabled(bool enabled);
    void setUnholdMenuItemEnabled(bool enabled);
    void setMuteMenuItemEnabled(bool enabled);
    void setUnmuteMenuItemEnabled(bool enabled);
    void moveToEnd(qint64 callId);
    void logCalled(const QString& method) const;

    std::shared_ptr<Services> m_services;
    QList<qint64> m_callIds;
    QPointer<QAction> m_answerAudio, m_answerVideo, m_hangUp, m_hold, m_unhold, m_mute, m_unmute, m_pauseVideo,
        m_unpauseVideo, m_escalateToVideo, m_deescalateVideo, m_transfer, m_escalateToConference, m_callStatistics;
    std::vector<ObserverToken> m_observers;
};
