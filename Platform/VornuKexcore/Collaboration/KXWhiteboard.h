#pragma once

#include "KXWhiteboardSurface.h"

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
};

// The whiteboard of one conference: its surfaces and their drawings, kept in step with
// the server. Delegates, canvases and completions hear of changes later on the main
// thread, never inside the call that caused them.
class KXWhiteboard : public std::enable_shared_from_this<KXWhiteboard> {
public:
    inline static const QString ErrorDomain = QStringLiteral("KXWhiteboardErrorDomain");
    // A request the server refused; clearing without the role for it.
    static constexpr int RequestRefusedCode = 1;
    static constexpr int NotPermittedCode = 2;

    using SurfaceCompletion =
        std::function<void(const KXWhiteboardSurfacePtr&, const QString& participant, const std::optional<Error>&)>;
    using Completion = std::function<void(const std::optional<Error>&)>;
    // Told of every change of a surface's drawings (the canvas repaints).
    using ChangeListener = std::function<void(int surfaceId)>;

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

    void startWithCompletionHandler(SurfaceCompletion completion);
    void endWithCompletionHandler(Completion completion);
    QList<KXWhiteboardSurfacePtr> surfaces() const { return m_surfaces; }
    KXWhiteboardSurfacePtr getActiveSurface() const;
    void requestNewSurfaceWithCompletionHandler(SurfaceCompletion completion);

    // The canvas's requests.
    bool localParticipantMayClear() const;
    void addStroke(const KXWhiteboardSurfacePtr& surface, const KXWhiteboardStroke& stroke, Completion completion);
    void removeStroke(const KXWhiteboardSurfacePtr& surface, qint64 strokeId, Completion completion);
    void clearSurface(const KXWhiteboardSurfacePtr& surface, Completion completion);
    // Returns a token; the listener is dropped when the token is.
    std::shared_ptr<void> addChangeListener(ChangeListener listener);

private:
    class Listener;
    struct Token {};

public:
    KXWhiteboard(Token, QString board, QString localUserName, std::shared_ptr<KXActiveParticipant> localParticipant);

private:
    KXWhiteboardSurfacePtr surfaceWithId(int surfaceId) const;
    KXWhiteboardSurfacePtr adoptSurface(int surfaceId);
    void reloadSurface(int surfaceId);
    void notifyChange(int surfaceId);
    static Error refused(const QString& reason, int code = RequestRefusedCode);

    QString m_board;
    QString m_localUserName;
    std::shared_ptr<KXActiveParticipant> m_localParticipant;
    std::weak_ptr<KXWhiteboardDelegate> m_delegate;
    QList<KXWhiteboardSurfacePtr> m_surfaces;
    int m_activeSurfaceId = 0;
    std::shared_ptr<Listener> m_listener;
    std::vector<std::weak_ptr<ChangeListener>> m_changeListeners;
};
