/*
 * Turns notifications of the call engine into sentences for a speaker. The constructor subscribes
 * to the notifications and maps each to a Change; changed() drops repeats, looks up the other
 * party's name, lets textForChange() word the sentence and passes it to the speaker. Two tables
 * keyed by call id hold the last change and the last known name, and an ended call leaves both.
 * install() builds the program's one announcer, whose lookups read the session given last.
 */
#include "VQX3CallStateAnnouncer.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Toolkit/VQX3Announcement.h"

VQX3CallStateAnnouncer::VQX3CallStateAnnouncer(NameLookup names, Speaker speaker, MergeLookup merging)
    : m_names(std::move(names)), m_speaker(std::move(speaker)), m_merging(std::move(merging)) {
    // Several notifications share one change: a local, a remote and a conference hold are all
    // Held. When two of them arrive in a row for the same call, changed() speaks only the first.
    const std::pair<QString, Change> changes[] = {
        {VQX3CallSessionManagerDidCreateCallNotification, Change::Calling},
        {VQX3CallDidBeginRemoteAlertingNotification, Change::Ringing},
        {VQX3NotificationCallDidEstablish, Change::Connected},
        {VQX3CallDidHoldNotification, Change::Held},
        {VQX3NotificationCallDidRemoteHold, Change::Held},
        {VQX3NotificationConferenceDidHold, Change::Held},
        {VQX3CallDidUnholdNotification, Change::Resumed},
        {VQX3NotificationCallDidRemoteUnhold, Change::Resumed},
        {VQX3NotificationConferenceDidUnhold, Change::Resumed},
        {VQX3CallDidEndNotification, Change::Ended},
        {VQX3IncomingCall, Change::Incoming},
    };
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const auto& [name, change] : changes) {
        // A structured binding cannot be captured by name in C++17, so the init capture gives each
        // observer its own copy of the change.
        m_observers.push_back(center.addObserver(name, [this, change = change](const Notification& notification) {
            // The notification's object carries the call id; one that does not convert to a
            // number, or is 0, is ignored.
            bool ok = false;
            const qint64 callId = notification.object.toLongLong(&ok);
            if (ok && callId != 0) {
                changed(callId, change);
            }
        }));
    }
}

QString VQX3CallStateAnnouncer::textForChange(Change change, const QString& name) {
    const bool named = !name.trimmed().isEmpty();
    // With the name "Ann", the key for Held gains ".named" and the pattern "Call with %@ on hold"
    // becomes "Call with Ann on hold"; a blank name takes the plain key and "Call on hold".
    const auto text = [&](const char* key, const char* withName, const char* withoutName) {
        return named ? CocoaFormat::format(
                           VQX3LocalizedString(QString::fromLatin1(key) + QStringLiteral(".named"), withName),
                           {name.trimmed()})
                     : VQX3LocalizedString(QString::fromLatin1(key), withoutName);
    };
    switch (change) {
    case Change::Calling:
        return text("VQX3CallStateAnnouncer.calling", "Calling %@", "Calling");
    case Change::Ringing:
        return text("VQX3CallStateAnnouncer.ringing", "Ringing %@", "Ringing");
    case Change::Connected:
        return text("VQX3CallStateAnnouncer.connected", "Call with %@ connected", "Call connected");
    case Change::Held:
        return text("VQX3CallStateAnnouncer.held", "Call with %@ on hold", "Call on hold");
    case Change::Resumed:
        return text("VQX3CallStateAnnouncer.resumed", "Call with %@ resumed", "Call resumed");
    case Change::Ended:
        return text("VQX3CallStateAnnouncer.ended", "Call with %@ ended", "Call ended");
    case Change::Incoming:
        return text("VQX3CallStateAnnouncer.incoming", "Incoming call from %@", "Incoming call");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

void VQX3CallStateAnnouncer::changed(qint64 callId, Change change) {
    // The engine repeats a state when a call's presentation changes: said once.
    const auto last = m_lastChange.constFind(callId);
    // Only the latest change is compared, so Held, Resumed, Held is spoken three times, while
    // Held, Held is spoken once.
    if (last != m_lastChange.constEnd() && *last == change) {
        return;
    }
    // An ended call is gone from the engine: its name is the one known before.
    if (const QString name = m_names ? m_names(callId) : QString(); !name.isEmpty()) {
        m_callNames.insert(callId, name);
    }
    // The text must be built before the branch below removes the stored name, or an ended call
    // would lose it.
    const QString text = textForChange(change, m_callNames.value(callId));
    if (change == Change::Ended) {
        m_callNames.remove(callId);
        m_lastChange.remove(callId);
        // Asked after the tables are cleared, so that a merged call leaves no entries behind
        // although nothing is spoken.
        if (m_merging && m_merging(callId)) {
            return;
        }
    } else {
        m_lastChange.insert(callId, change);
    }
    if (m_speaker) {
        m_speaker(text);
    }
}

void VQX3CallStateAnnouncer::install(std::shared_ptr<VQX3CallsSession> session) {
    Q_ASSERT(session);
    // Kept with the announcer; the session holds no manager alive, it only finds them.
    static auto* announced = new std::shared_ptr<VQX3CallsSession>();
    *announced = std::move(session);
    // Kept until the program ends, past the notification centre's own end.
    static VQX3CallStateAnnouncer* announcer = nullptr;
    // A later install has already replaced the session above; a second announcer would say
    // everything twice.
    if (announcer) {
        return;
    }
    announcer = new VQX3CallStateAnnouncer(
        [](qint64 callId) {
            // Read through the static pointer at each call, so the lookup follows the session
            // installed last.
            const auto sessions = (*announced)->callSessionManager();
            const auto session = sessions ? sessions->callSessionWithID(callId) : nullptr;
            if (!session) {
                return QString();
            }
            const QString name = session->identity().remoteDisplayName().trimmed();
            // A blank name falls back to the number: with no name and the number "204" the text is
            // "Calling 204".
            return name.isEmpty() ? session->identity().remoteDisplayNumber().trimmed() : name;
        },
        [](const QString& text) { VQX3Announcement::announce(text); },
        [](qint64 callId) {
            const auto sessions = (*announced)->callSessionManager();
            return sessions && sessions->isMergingCall(callId);
        });
}
