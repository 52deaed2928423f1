#pragma once

#include "Platform/VornuKexcore/Services/KXVoiceMessagingServiceDelegate.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallsSession.h"

#include <QString>

#include <functional>
#include <memory>

class KXVoiceMessagingService;

inline const QString VQX3VoiceMailNewMessageAvailable = QStringLiteral("VQX3VoiceMailNewMessageAvailable");

// The view that shows whether voicemail messages wait.
class VQX3VoiceMailManagerUIDelegate {
public:
    virtual ~VQX3VoiceMailManagerUIDelegate() = default;
    virtual void setVoiceMailControlState(bool messageWaiting) = 0;
};

// The signed-in user's voicemail box: its number, whether messages wait, and the call
// to it. A new one for every sign-in.
class VQX3VoiceMailManager : public KXVoiceMessagingServiceDelegate,
                             public std::enable_shared_from_this<VQX3VoiceMailManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3VoiceMailManager");
    static constexpr qint64 VisualVoicemailCallOrigination = 8;

    // Made through create() so that the service can hold it weakly as its delegate; the
    // voicemail server is called through the session's call sessions.
    static std::shared_ptr<VQX3VoiceMailManager> create(std::shared_ptr<KXVoiceMessagingService> service,
                                                        std::weak_ptr<VQX3CallsSession> session);

    std::shared_ptr<KXVoiceMessagingService> voiceMessagingService() const { return m_service; }
    // Takes the service and becomes its delegate.
    void setVoiceMessagingService(std::shared_ptr<KXVoiceMessagingService> service);
    bool messageWaiting() const { return m_messageWaiting; }
    void setMessageWaiting(bool waiting) { m_messageWaiting = waiting; }
    std::shared_ptr<VQX3VoiceMailManagerUIDelegate> UIdelegate() const { return m_uiDelegate.lock(); }
    void setUIdelegate(std::weak_ptr<VQX3VoiceMailManagerUIDelegate> delegate) { m_uiDelegate = std::move(delegate); }

    // The service's number, else the provisioned one; may be empty.
    QString voicemailNumberString() const;
    QString messageWaitingString() const;
    // Calls the voicemail, or tells the user that none is configured.
    void callVoiceMailServer();
    // What the voicemail asks of the windows above the call engine: the settings window
    // opened from the "not configured" alert, and whether the main window is the active
    // window (then a new message posts nothing). The main window installs it; until
    // then nothing opens and the main window is not active.
    class Windows {
    public:
        virtual ~Windows() = default;
        virtual void openSettings() = 0;
        virtual bool isMainWindowActive() const = 0;
    };
    // Installs the windows' answers (an empty pointer takes them away); one reset of the
    // shared instances empties them.
    static void install(std::shared_ptr<Windows> windows);

    void
    voiceMessagingServiceDidChangeVoiceMessagingStatus(const Service&,
                                                       const std::shared_ptr<KXVoiceMessagingStatus>& status) override;
    void voiceMessagingServiceDidBecomeAvailable(const Service&) override;
    void voiceMessagingServiceDidBecomeUnavailable(const Service&) override;
    void voiceMessagingServiceDidChangeVoicemailNumber(const Service&, const QString&) override;

private:
    struct Internal {};

public:
    VQX3VoiceMailManager(Internal, std::weak_ptr<VQX3CallsSession> session) : m_session(std::move(session)) {}

private:
    // What the session's configuration says now.
    std::shared_ptr<const VQX3CallEngineSettings> callEngineSettings() const {
        return VQX3CallEngineSettings::ofSession(m_session);
    }

    const std::weak_ptr<VQX3CallsSession> m_session;
    std::shared_ptr<KXVoiceMessagingService> m_service;
    std::weak_ptr<VQX3VoiceMailManagerUIDelegate> m_uiDelegate;
    bool m_messageWaiting = false;
};
