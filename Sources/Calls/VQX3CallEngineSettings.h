#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>

class VQX3CallsSession;

// What the call engine reads of the signed-in user's surroundings at the moment of the
// question: the provisioned configuration of the session's client, the local
// preferences of its configuration, desk-phone and other-phone mode of its connection.
// Each answer is computed afresh; nothing is cached, so a setting changed mid-session
// is read as it now is. The session makes its one settings object at the first ask and
// owns it; once the session has gone, the settings answer as for no signed-in user.
class VQX3CallEngineSettings {
public:
    explicit VQX3CallEngineSettings(VQX3CallsSession& session);
    // Settings over no session: they answer as for no signed-in user.
    VQX3CallEngineSettings();
    VQX3CallEngineSettings(const VQX3CallEngineSettings&) = delete;
    VQX3CallEngineSettings& operator=(const VQX3CallEngineSettings&) = delete;

    // The settings of a session held weakly, at the moment of the ask; once the session
    // has gone, settings that answer as for no signed-in user. Never nullptr.
    static std::shared_ptr<const VQX3CallEngineSettings> ofSession(const std::weak_ptr<VQX3CallsSession>& session);

    // A provisioned value by "section.item" key path; null without a configuration.
    QVariant configurationValue(const QString& keyPath) const;
    QString sipUserName() const;
    bool isMirrowelEnabled() const;
    QString conferenceFactoryUri() const;

    // Local preferences of the current configuration (false without one).
    bool blockCameraWhenJoiningMeeting() const;
    bool muteMicrophoneWhenJoiningMeeting() const;
    bool pauseITunesOnCall() const;
    quint64 sharedControlMode() const;

    bool isSharedControlEnabled() const;
    bool isConnectedToDeskPhone() const;
    bool isOtherPhoneActivated() const;
    // The SIP credential cache has a prompt outstanding.
    bool sipCredentialsPending() const;
    bool userSIPEnabled() const;

    // The owning session is going: from now on nothing is read from it.
    void sessionEnded();

    // The machine's screen, the same for every user: unlocked and awake, no screen
    // saver, the user's desktop session active.
    static bool screenAllowsAutoAnswer();
    struct ScreenState {
        bool screenLocked = false;
        bool screenSleeps = false;
        bool screenSaverActive = false;
        bool userSessionActive = true;
    };
    static ScreenState screenState();

    // Tests replace the provisioned values of every session's client; an empty
    // function restores the clients'.
    using ValueProvider = std::function<QVariant(const QString& keyPath)>;
    static void setConfigurationValueProvider(ValueProvider provider);

private:
    mutable std::recursive_mutex m_mutex;
    VQX3CallsSession* m_session;
};
