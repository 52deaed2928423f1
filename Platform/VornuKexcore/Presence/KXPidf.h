#pragma once

#include "KXPresence.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A presence as a PIDF document (RFC 3863) with the person's activity (RPID, RFC 4480),
// as a SIP presence server takes it in a PUBLISH and hands it on in a NOTIFY.
namespace KXPidf {

struct Status {
    KXPresenceState state = KXPresenceState::Unspecified;
    QString note;
};

// The document of the entity ("sip:user@domain") in the state, with its note.
QByteArray document(const QString& entity, KXPresenceState state, const QString& note);
// What a document says: nothing when it is no PIDF document.
std::optional<Status> parse(const QByteArray& document);

} // namespace KXPidf
