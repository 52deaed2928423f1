#pragma once

#include "Platform/VornuKexcore/Conference/KXActiveParticipantDelegate.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipantDelegate.h"
#include "Sources/Core/VQX3CallNotifications.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// What the participant state manager asks of its call.
class VQX3ParticipantStateManagerDelegate {
public:
    virtual ~VQX3ParticipantStateManagerDelegate() = default;
    virtual qint64 callId() const = 0;
    virtual bool localUserModerator() const = 0;
    virtual bool shouldMuteLocallyIfMutedByServer() const = 0;
    virtual void setAudioMuted(bool muted) = 0;
    virtual QStringList pendingParticipantIdsWithLocalModeratorAdmittanceRequests() const = 0;
    virtual void removeUserNotificationsWithType(quint64 type, const QString& participantId) = 0;
};

inline const QString VQX3ActiveParticipantDidChangeRoleNotification =
    QStringLiteral("VQX3ActiveParticipantDidChangeRoleNotification");
inline const QString VQX3ActiveParticipantDidChangeVideoStatus =
    QStringLiteral("VQX3ActiveParticipantDidChangeVideoStatus");
// A participant's data changed in a way the roster shows (its connection status).
inline const QString VQX3NotificationParticipantDataDidChange =
    QStringLiteral("VQX3NotificationParticipantDataDidChange");
inline const QString VQX3LocalParticipantDidChangeAudioStatusByServer =
    QStringLiteral("VQX3LocalParticipantDidChangeAudioStatusByServer");

// The SDK delegate of every participant of one conference call: republishes their
// media status and roles, and applies a server mute of the local user to the call.
// The call's own conference window and roster build on these notifications.
class VQX3ParticipantStateManager : public KXActiveParticipantDelegate, public KXPendingParticipantDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ParticipantStateManager");
    // System-notification kinds of the local user's server-side media changes.
    static constexpr quint64 AudioMutedByServerType = 9;
    static constexpr quint64 AudioUnmutedByServerType = 10;
    static constexpr quint64 VideoMutedByServerType = 11;
    static constexpr quint64 VideoUnmutedByServerType = 12;
    static constexpr quint64 RaisedHandType = 2;
    // A waiting participant asks to be admitted.
    static constexpr quint64 LobbyRequestType = 1;

    explicit VQX3ParticipantStateManager(std::weak_ptr<VQX3ParticipantStateManagerDelegate> delegate);

    std::shared_ptr<VQX3ParticipantStateManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VQX3ParticipantStateManagerDelegate> delegate) { m_delegate = std::move(delegate); }

    QString description() const;
    static QString notificationMessageForType(quint64 type);
    void showUserNotificationForType(quint64 type);

    void activeParticipantDidChangeConnectionStatus(const Participant& participant) override;
    void activeParticipantDidAssignAsModerator(const Participant& participant) override;
    void activeParticipantDidUnassignAsModerator(const Participant& participant) override;
    void activeParticipantDidAssignAsLecturer(const Participant& participant) override;
    void activeParticipantDidUnassignAsLecturer(const Participant& participant) override;
    void activeParticipantDidAssignAsPresenter(const Participant& participant) override;
    void activeParticipantDidUnassignAsPresenter(const Participant& participant) override;
    void activeParticipantDidChangeAudioStatus(const Participant& participant, quint64 status) override;
    void activeParticipantDidChangeVideoStatus(const Participant& participant, quint64 status) override;
    void activeParticipantDidRaiseHand(const Participant& participant) override;
    void activeParticipantDidLowerHand(const Participant& participant) override;
    // Another moderator answered a lobby request this moderator was asked about.
    void pendingParticipantWasCancelled(
        const std::shared_ptr<KXPendingParticipant>& participant,
        const std::shared_ptr<KXPendingParticipantAdmissionCancellationReason>& reason) override;

private:
    void logCalled(const char* selector) const;
    void postRole(const Participant& participant) const;

    std::weak_ptr<VQX3ParticipantStateManagerDelegate> m_delegate;
    // The server mute of each participant as last seen, by participant id.
    QHash<QString, bool> m_wasMutedByServer;
    QHash<QString, bool> m_wasVideoMutedByServer;
};
