#pragma once

#include <QHash>
#include <QString>

#include <memory>

class KXCallService;
class KXCollaboration;
class KXCollaborationService;

class KXCollaborationServiceDelegate {
public:
    using Service = std::shared_ptr<KXCollaborationService>;
    using Collaboration = std::shared_ptr<KXCollaboration>;
    virtual ~KXCollaborationServiceDelegate() = default;
    virtual void collaborationServiceDidCreateCollaboration(const Service&, const Collaboration&) {}
    virtual void collaborationServiceDidRemoveCollaboration(const Service&, const Collaboration&) {}
};

// The signed-in user's collaboration service: announces the collaboration of each call
// that gets one and its removal, later, on the main thread.
class KXCollaborationService : public std::enable_shared_from_this<KXCollaborationService> {
public:
    // A service for the user of that display name and calls, listening to the simulated
    // deployment.
    static std::shared_ptr<KXCollaborationService> create(const QString& localName,
                                                          std::weak_ptr<KXCallService> calls = {});
    ~KXCollaborationService();

    void setDelegate(std::weak_ptr<KXCollaborationServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KXCollaborationServiceDelegate> delegate() const { return m_delegate.lock(); }
    std::shared_ptr<KXCollaboration> collaborationForCallId(qint64 callId) const {
        return m_collaborations.value(callId);
    }

private:
    class Listener;
    explicit KXCollaborationService(QString localName) : m_localName(std::move(localName)) {}
    void opened(qint64 callId, int renderType);
    void closed(qint64 callId);

    void presentationChannel(qint64 callId, bool active);

    QString m_localName;
    std::weak_ptr<KXCallService> m_calls;
    std::weak_ptr<KXCollaborationServiceDelegate> m_delegate;
    QHash<qint64, std::shared_ptr<KXCollaboration>> m_collaborations;
    std::shared_ptr<Listener> m_listener;
    qint64 m_nextCollaborationId = 1;
};
