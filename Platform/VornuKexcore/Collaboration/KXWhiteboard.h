#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KXActiveParticipant;
class KXWhiteboard;
struct SimulatedSharingEvent;

// One drawing surface of a whiteboard; its drawings are the board's (KXWhiteboardDrawing).
class KXWhiteboardSurface {
public:
    explicit KXWhiteboardSurface(int surfaceId) : m_surfaceId(surfaceId) {}
    int surfaceId() const { return m_surfaceId; }

private:
    int m_surfaceId = 0;
};

using KXWhiteboardSurfacePtr = std::shared_ptr<KXWhiteboardSurface>;

// What a whiteboard reports; the participant is the display name of who acted.
class KXWhiteboardDelegate {
public:
    virtual ~KXWhiteboardDelegate() = default;
    virtual void whiteboardDidStartWithSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&, const QString&) {}
    virtual void whiteboardDidEnd(KXWhiteboard*) {}
    virtual void whiteboardDidSetActiveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&, const QString&) {}
    virtual void whiteboardDidAddSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&, const QString&) {}
    virtual void whiteboardDidRemoveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&, const QString&) {}
    virtual void whiteboardAddSurfaceDidFail(KXWhiteboard*) {}
    virtual void whiteboardStartDidFail(KXWhiteboard*) {}
    virtual void whiteboardEndDidFail(KXWhiteboard*) {}
    virtual void whiteboardDidFailRemovingSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&) {}
    virtual void whiteboardDidFailSettingActiveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&) {}
};

// The whiteboard of one conference: its surfaces, one of them active, kept in step
// with the server, and whether it is shared in the conference's collaboration. Delegates,
// canvases and completions hear of changes later on the main thread, never inside the
// call that caused them.
class KXWhiteboard : public std::enable_shared_from_this<KXWhiteboard> {
public:
    inline static const QString ErrorDomain = QStringLiteral("KXWhiteboardErrorDomain");
    static constexpr int RequestRefusedCode = 1;

    using SurfaceCompletion =
        std::function<void(const KXWhiteboardSurfacePtr&, const QString& participant, const std::optional<Error>&)>;
    using Completion = std::function<void(const std::optional<Error>&)>;

    // The board's name is the conference's; the local participant's roles decide who
    // may erase everything (lecturer, moderator or presenter).
    static std::shared_ptr<KXWhiteboard> create(const QString& board, const QString& localUserName,
                                                std::shared_ptr<KXActiveParticipant> localParticipant = {});
    // The board of that name the local user already has open, else a new one: a call's
    // collaboration and the screen showing its board share one object.
    static std::shared_ptr<KXWhiteboard> conferenceBoard(const QString& board, const QString& localUserName);
    ~KXWhiteboard();
    KXWhiteboard(const KXWhiteboard&) = delete;
    KXWhiteboard& operator=(const KXWhiteboard&) = delete;

    void setDelegate(std::weak_ptr<KXWhiteboardDelegate> delegate) { m_delegate = std::move(delegate); }
    QString board() const { return m_board; }
    QString localUserName() const { return m_localUserName; }

    void startWithCompletionHandler(SurfaceCompletion completion);
    void endWithCompletionHandler(Completion completion);
    QList<KXWhiteboardSurfacePtr> surfaces() const { return m_surfaces; }
    KXWhiteboardSurfacePtr getActiveSurface() const;
    void requestNewSurfaceWithCompletionHandler(SurfaceCompletion completion);
    // Shared in the conference's collaboration: started here or by someone else, until
    // it ends.
    bool isStarted() const { return m_started; }

    // The far end's doings in the conference's collaboration (start, end, a new surface).
    void handleEvent(const SimulatedSharingEvent& event);

private:
    class Listener;
    struct Token {};

public:
    KXWhiteboard(Token, QString board, QString localUserName, std::shared_ptr<KXActiveParticipant> localParticipant);

private:
    KXWhiteboardSurfacePtr surfaceWithId(int surfaceId) const;
    KXWhiteboardSurfacePtr adoptSurface(int surfaceId);
    static Error refused(const QString& reason);
    // Runs the work later on the main thread, while the board still exists.
    void later(std::function<void(KXWhiteboard&)> work);

    QString m_board;
    QString m_localUserName;
    std::shared_ptr<KXActiveParticipant> m_localParticipant;
    std::weak_ptr<KXWhiteboardDelegate> m_delegate;
    QList<KXWhiteboardSurfacePtr> m_surfaces;
    int m_activeSurfaceId = 0;
    bool m_started = false;
    std::shared_ptr<Listener> m_listener;
};
