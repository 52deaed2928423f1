#pragma once

#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include <QImage>
#include <QString>

class KXPresenceService;

// How every screen names and draws a presence state, the text that stands in for a
// missing note, and the log forms of presence values. No state; main thread.
namespace VQX3Presence {

inline const QString ClassName = QStringLiteral("KXPresence");

// The localised title of a state; the empty text outside the table.
QString presenceTitleForState(KXPresenceState state);
// The image name of a state; empty outside the table.
QString imageNameForPresenceState(KXPresenceState state);
// The state's image; null outside the table.
QImage imageForPresenceState(KXPresenceState state);
// The own-presence menu row of a state; -1 for on a call and outside the table.
int presenceRowForPresenceState(KXPresenceState state);
// The state of a selected menu row; automatic for every row outside 1 to 6.
KXPresenceState stateForSelectedStateRow(int row);

QString presenceNoteForPresence(const KXPresence& presence);
QString presenceNoteForCalendarPresence(const KXPresence& presence);

// "%@=%p { state=%@, location=%@, note='%@' }", the note only as its digest.
QString description(const KXPresence* presence);

} // namespace VQX3Presence

namespace VQX3PresenceService {

// "%@=%p { isAvailable=%hhd, isConfigured=%hhd }".
QString description(const KXPresenceService* service);

} // namespace VQX3PresenceService
