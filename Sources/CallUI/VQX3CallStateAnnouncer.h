#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class VQX3CallsSession;

// Speaks the changes of every call to screen readers: a call placed, ringing at the far
// end, connected, held, resumed and ended, and an incoming caller. Each change of a call
// is announced once, in words with the other party's name. A call that ends by joining
// another call's conference is not said to end: the conversation goes on there.
class VQX3CallStateAnnouncer {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallStateAnnouncer");

    enum class Change : int { Calling = 0, Ringing = 1, Connected = 2, Held = 3, Resumed = 4, Ended = 5, Incoming = 6 };

    // The other party's name (or number) of a call, empty when the call is not known.
    using NameLookup = std::function<QString(qint64 callId)>;
    // Where the texts go (the accessibility bus in the program).
    using Speaker = std::function<void(const QString& text)>;
    // Whether the call is joining another call's conference (its end is the merge).
    using MergeLookup = std::function<bool(qint64 callId)>;

    VQX3CallStateAnnouncer(NameLookup names, Speaker speaker, MergeLookup merging = {});

    // The announcement of a change; the name may be empty.
    static QString textForChange(Change change, const QString& name);

    // Observes the call engine for the life of the program, with the names of the
    // session's calls and the accessibility bus; a later install speaks of its own
    // session's calls.
    static void install(std::shared_ptr<VQX3CallsSession> session);

private:
    void changed(qint64 callId, Change change);

    NameLookup m_names;
    Speaker m_speaker;
    MergeLookup m_merging;
    QHash<qint64, QString> m_callNames;
    QHash<qint64, Change> m_lastChange;
    std::vector<ObserverToken> m_observers;
};
