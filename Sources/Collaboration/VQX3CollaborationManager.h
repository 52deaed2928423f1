#pragma once

#include "Platform/VornuKexcore/Collaboration/KXCollaborationService.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"

#include <QMap>
#include <QString>

#include <memory>

class VQX3AlertHandler;
class VQX3CallsSession;
class VQX3Collaboration;

// The collaborations of the signed-in user's calls, by call id: each one the SDK's
// collaboration service announces is wrapped, handed to the conference window of a
// conference call and kept until the service removes it. The user's session answers
// it to the screens; main thread only.
class VQX3CollaborationManager : public KXCollaborationServiceDelegate,
                                 public std::enable_shared_from_this<VQX3CollaborationManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationManager");

    // The collaborations of the session's calls.
    // The collaborations it makes tell their failures through the alert presenter.
    VQX3CollaborationManager(std::shared_ptr<VQX3CallsSession> session, VQX3AlertHandler& alerts);
    ~VQX3CollaborationManager() override;
    VQX3CollaborationManager(const VQX3CollaborationManager&) = delete;
    VQX3CollaborationManager& operator=(const VQX3CollaborationManager&) = delete;

    // The signed-in user's collaboration service; empty after sign-out.
    void setCollaborationService(std::shared_ptr<KXCollaborationService> service);
    std::shared_ptr<KXCollaborationService> collaborationService() const { return m_collaborationService; }

    std::shared_ptr<VQX3Collaboration> collaborationWithCallId(qint64 callId) const {
        return m_collaborations.value(callId);
    }
    void removeCollaborationWithCallId(qint64 callId);
    QMap<qint64, std::shared_ptr<VQX3Collaboration>> collaborations() const { return m_collaborations; }
    void setCollaborations(QMap<qint64, std::shared_ptr<VQX3Collaboration>> collaborations) {
        m_collaborations = std::move(collaborations);
    }
    QString description() const;

    void collaborationServiceDidCreateCollaboration(const Service& service,
                                                    const Collaboration& collaboration) override;
    void collaborationServiceDidRemoveCollaboration(const Service& service,
                                                    const Collaboration& collaboration) override;

private:
    const std::shared_ptr<VQX3CallsSession> m_session;
    VQX3AlertHandler& m_alerts;
    std::shared_ptr<KXCollaborationService> m_collaborationService;
    QMap<qint64, std::shared_ptr<VQX3Collaboration>> m_collaborations;
};
