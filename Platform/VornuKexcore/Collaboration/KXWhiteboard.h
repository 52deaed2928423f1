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
class KXParticipant;
class KXWhiteboard;

// One drawing surface of a whiteboard; its drawings are the board's (KXWhiteboardDrawing).
class KXWhiteboardSurface {
public:
    explicit KXWhiteboardSurface(int surfaceId) : m_surfaceId(surfaceId) {}
    int surfaceId() const { return m_surfaceId; }

private:
    int m_surfaceId = 0;
};

using KXWhiteboardSurfacePtr = std::shared_ptr<KXWhiteboardSurface>;

// What a whiteboard reports, with the participant who acted.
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
    virtual void whiteboardAddSurfaceDidFail(const Board&) {}
};

// The whiteboard of one conference: its surfaces, one of them active, kept in step
// with the server. Delegates, canvases and completions hear of changes later on the main
// thread, never inside the call that caused them.
class KXWhiteboard : public std::enable_shared_from_this<KXWhiteboard> {
public:
    inline static const QString ErrorDomain = QStringLiteral("KXWhiteboardErrorDomain");
    static constexpr int RequestRefusedCode = 1;

    using StartHandler =
        std::function<void(const std::shared_ptr<KXWhiteboardSurface>& surface,
                           const std::shared_ptr<KXParticipant>& participant, const std::optional<Error>& error)>;
    using EndHandler =
        std::function<void(const std::shared_ptr<KXWhiteboard>& value, const std::optional<Error>& error)>;

    // The board's name is the conference's; the local participant's roles decide who
    // may erase everything (lecturer, moderator or presenter).
    static std::shared_ptr<KXWhiteboard> create(const QString& board, const QString& localUserName,
                                                std::shared_ptr<KXActiveParticipant> localParticipant = {});
    ~KXWhiteboard();
    KXWhiteboard(const KXWhiteboard&) = delete;
    KXWhiteboard& operator=(const KXWhiteboard&) = delete;

    void setDelegate(std::weak_ptr<KXWhiteboardDelegate> delegate) { m_delegate = std::move(delegate); }
    QString board() const { return m_board; }
    QString localUserName() const { return m_localUserName; }

    void startWithCompletionHandler(StartHandler completionHandler);
    void endWithCompletionHandler(EndHandler completionHandler);
    QList<KXWhiteboardSurfacePtr> surfaces() const { return m_surfaces; }
    KXWhiteboardSurfacePtr getActiveSurface() const;
    // Success is announced to the delegate as an added surface as well.
    void requestNewSurfaceWithCompletionHandler(StartHandler completionHandler);

private:
    class Listener;
    struct Token {};

public:
    KXWhiteboard(Token, QString board, QString localUserName, std::shared_ptr<KXActiveParticipant> localParticipant);

private:
    KXWhiteboardSurfacePtr surfaceWithId(int surfaceId) const;
    KXWhiteboardSurfacePtr adoptSurface(int surfaceId);
    static Error refused(const QString& reason);
    // One object per name, so that a participant compares equal from event to event.
    std::shared_ptr<KXParticipant> participantNamed(const QString& name);

    QString m_board;
    QString m_localUserName;
    std::shared_ptr<KXActiveParticipant> m_localParticipant;
    std::weak_ptr<KXWhiteboardDelegate> m_delegate;
    QList<KXWhiteboardSurfacePtr> m_surfaces;
    int m_activeSurfaceId = 0;
    std::shared_ptr<Listener> m_listener;
    QHash<QString, std::shared_ptr<KXParticipant>> m_participants;
};
