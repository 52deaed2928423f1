#pragma once

#include "KXWhiteboardStroke.h"

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KXActiveParticipant;

// The drawings of one conference's whiteboard, surface by surface, kept in step with
// the server: what every participant drew, and the local user's requests to draw,
// erase one drawing or erase everything. Listeners and completions hear later on the
// main thread, never inside the call that caused them.
class KXWhiteboardDrawing : public std::enable_shared_from_this<KXWhiteboardDrawing> {
public:
    inline static const QString ErrorDomain = QStringLiteral("KXWhiteboardErrorDomain");
    // A request the server refused; erasing everything without the role for it.
    static constexpr int RequestRefusedCode = 1;
    static constexpr int NotPermittedCode = 2;

    using Completion = std::function<void(const std::optional<Error>&)>;
    using ChangeListener = std::function<void(int surfaceId)>;

    // The board is named after its conference; the local participant's roles decide
    // who may erase everything (lecturer, moderator or presenter).
    static std::shared_ptr<KXWhiteboardDrawing> create(const QString& board, const QString& localUserName,
                                                       std::shared_ptr<KXActiveParticipant> localParticipant = {});
    ~KXWhiteboardDrawing();
    KXWhiteboardDrawing(const KXWhiteboardDrawing&) = delete;
    KXWhiteboardDrawing& operator=(const KXWhiteboardDrawing&) = delete;

    QString board() const { return m_board; }
    QList<KXWhiteboardStroke> strokes(int surfaceId) const { return m_strokes.value(surfaceId); }
    bool localParticipantMayClear() const;
    void addStroke(int surfaceId, const KXWhiteboardStroke& stroke, Completion completion);
    void removeStroke(int surfaceId, qint64 strokeId, Completion completion);
    void clearSurface(int surfaceId, Completion completion);
    // The listener stays while the returned token is held.
    std::shared_ptr<void> addChangeListener(ChangeListener listener);

private:
    class Listener;
    struct Token {};

public:
    KXWhiteboardDrawing(Token, QString board, QString localUserName,
                        std::shared_ptr<KXActiveParticipant> localParticipant);

private:
    void reload(int surfaceId);
    void answerLater(const QString& reason, int code, Completion completion);

    QString m_board;
    QString m_localUserName;
    std::shared_ptr<KXActiveParticipant> m_localParticipant;
    QHash<int, QList<KXWhiteboardStroke>> m_strokes;
    std::shared_ptr<Listener> m_listener;
    std::vector<std::weak_ptr<ChangeListener>> m_changeListeners;
};
