#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXCollaborationParticipants;
class KXParticipant;
class KXWhiteboard;
struct SimulatedSharingEvent;

// One drawing surface of a whiteboard.
class KXWhiteboardSurface {
public:
    explicit KXWhiteboardSurface(int surfaceId) : m_surfaceId(surfaceId) {}
    int surfaceId() const { return m_surfaceId; }

private:
    int m_surfaceId = 0;
};

class KXWhiteboardDelegate {
public:
    using Board = std::shared_ptr<KXWhiteboard>;
    using Surface = std::shared_ptr<KXWhiteboardSurface>;
    using Participant = std::shared_ptr<KXParticipant>;
    virtual ~KXWhiteboardDelegate() = default;
    virtual void whiteboardDidStartWithSurface(const Board&, const Surface&, const Participant&) {}
    virtual void whiteboardDidEnd(const Board&) {}
    virtual void whiteboardDidSetActiveSurface(const Board&, const Surface&, const Participant&) {}
    virtual void whiteboardDidAddSurface(const Board&, const Surface&, const Participant&) {}
    virtual void whiteboardDidRemoveSurface(const Board&, const Surface&, const Participant&) {}
    virtual void whiteboardStartDidFail(const Board&) {}
    virtual void whiteboardEndDidFail(const Board&) {}
    virtual void whiteboardAddSurfaceDidFail(const Board&) {}
    virtual void whiteboardDidFailRemovingSurface(const Board&, const Surface&) {}
    virtual void whiteboardDidFailSettingActiveSurface(const Board&, const Surface&) {}
};

// The shared whiteboard of one call's collaboration: its surfaces, one of them active.
class KXWhiteboard : public std::enable_shared_from_this<KXWhiteboard> {
public:
    using StartHandler =
        std::function<void(const std::shared_ptr<KXWhiteboardSurface>& surface,
                           const std::shared_ptr<KXParticipant>& participant, const std::optional<Error>& error)>;
    using EndHandler =
        std::function<void(const std::shared_ptr<KXWhiteboard>& value, const std::optional<Error>& error)>;

    explicit KXWhiteboard(std::shared_ptr<KXCollaborationParticipants> participants)
        : m_participants(std::move(participants)) {}
    void setDelegate(std::weak_ptr<KXWhiteboardDelegate> delegate) { m_delegate = std::move(delegate); }
    void startWithCompletionHandler(StartHandler completionHandler);
    void endWithCompletionHandler(EndHandler completionHandler);
    QList<std::shared_ptr<KXWhiteboardSurface>> surfaces() const { return m_surfaces; }
    std::shared_ptr<KXWhiteboardSurface> getActiveSurface() const { return m_active; }
    bool isStarted() const { return m_started; }

    void handleEvent(const SimulatedSharingEvent& event);

private:
    void notify(std::function<void(KXWhiteboardDelegate&, const std::shared_ptr<KXWhiteboard>&)> callback);
    std::shared_ptr<KXWhiteboardSurface> addSurface();

    std::shared_ptr<KXCollaborationParticipants> m_participants;
    std::weak_ptr<KXWhiteboardDelegate> m_delegate;
    QList<std::shared_ptr<KXWhiteboardSurface>> m_surfaces;
    std::shared_ptr<KXWhiteboardSurface> m_active;
    int m_nextSurfaceId = 1;
    bool m_started = false;
};
