#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QHash>
#include <QString>

#include <memory>

class KXCapability;
class KXCollaboration;
class KXCollaborationDetails;
class KXCollaborationParticipants;
class KXContentSharing;
class KXLibrarySharing;
class KXParticipant;
class KXSlider;
class KXWhiteboard;
struct SimulatedSharingEvent;

class KXCollaborationDelegate {
public:
    using Collaboration = std::shared_ptr<KXCollaboration>;
    virtual ~KXCollaborationDelegate() = default;
    virtual void collaborationDidStart(const Collaboration&) {}
    virtual void collaborationDidEnd(const Collaboration&) {}
    virtual void collaborationServiceDidBecomeAvailable(const Collaboration&) {}
    virtual void collaborationServiceDidBecomeUnavailable(const Collaboration&) {}
    virtual void collaborationDidChangeCapabilities(const Collaboration&) {}
    virtual void collaborationDidEjectParticipant(const Collaboration&) {}
    virtual void collaborationDidChangePresenterPrivilege(const Collaboration&) {}
    virtual void collaborationDidChangeModeratorPrivilege(const Collaboration&) {}
    virtual void collaborationDidInitialize(const Collaboration&) {}
};

// How a collaboration carries its content; BFCP is content sharing inside a two-party call.
enum class KXCollaborationRenderType : int { Standard = 0, BFCP = 1 };

// The collaboration of one call: content sharing, whiteboard, library sharing and
// slides, and whether the call's received sharing is paused. Answers later, on the
// main thread.
class KXCollaboration : public std::enable_shared_from_this<KXCollaboration> {
    struct Token {};

public:
    using ParticipantsHandler = std::function<void(const QHash<QString, std::shared_ptr<KXParticipant>>& participants,
                                                   const std::optional<Error>& error)>;

    KXCollaboration(Token, qint64 callId, qint64 collaborationId, int renderType, const QString& localName);
    ~KXCollaboration();
    static std::shared_ptr<KXCollaboration> make(qint64 callId, qint64 collaborationId, int renderType,
                                                 const QString& localName);

    qint64 callId() const { return m_callId; }
    qint64 collaborationId() const { return m_collaborationId; }
    KXCollaborationRenderType collaborationRenderType() const { return KXCollaborationRenderType(m_renderType); }
    std::shared_ptr<KXContentSharing> contentSharing() const { return m_contentSharing; }
    std::shared_ptr<KXWhiteboard> whiteboard() const { return m_whiteboard; }
    std::shared_ptr<KXLibrarySharing> librarySharing() const { return m_librarySharing; }
    std::shared_ptr<KXSlider> slider() const { return m_slider; }
    std::shared_ptr<KXCollaborationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXCollaborationDelegate> delegate) { m_delegate = std::move(delegate); }

    std::shared_ptr<KXCapability> contentSharingCapability() const;
    std::shared_ptr<KXCapability> receivingSharingControlCapability() const;
    std::shared_ptr<KXCapability> whiteboardCapability() const;
    std::shared_ptr<KXCapability> sliderCapability() const;
    bool receivingSharingPaused() const { return m_receivingPaused; }

    void startWithCompletionHandler(KXCompletionHandler completionHandler);
    void endWithCompletionHandler(KXCompletionHandler completionHandler);
    void pauseReceivingSharingWithCompletionHandler(KXCompletionHandler completionHandler);
    void resumeReceivingSharingWithCompletionHandler(KXCompletionHandler completionHandler);
    // The session's transport, direction, encryption and media figures, as of now.
    void acquireCollaborationDetailsWithCompletionHandler(
        std::function<void(const std::shared_ptr<KXCollaborationDetails>& details, const std::optional<Error>& error)>
            completionHandler);
    // The participants of the collaboration (the local user left out), by id.
    void getParticipantListWithCompletionHandler(ParticipantsHandler completionHandler);

    // The far end's doings, from the simulated deployment.
    void handleEvent(const SimulatedSharingEvent& event);

private:
    void notify(std::function<void(KXCollaborationDelegate&, const std::shared_ptr<KXCollaboration>&)> callback);
    void changeReceiving(bool pause, KXCompletionHandler completionHandler);

    qint64 m_callId = 0;
    qint64 m_collaborationId = 0;
    int m_renderType = 0;
    std::shared_ptr<KXCollaborationParticipants> m_participants;
    std::shared_ptr<KXContentSharing> m_contentSharing;
    std::shared_ptr<KXWhiteboard> m_whiteboard;
    std::shared_ptr<KXLibrarySharing> m_librarySharing;
    std::shared_ptr<KXSlider> m_slider;
    std::weak_ptr<KXCollaborationDelegate> m_delegate;
    bool m_started = false;
    bool m_receivingPaused = false;
};
