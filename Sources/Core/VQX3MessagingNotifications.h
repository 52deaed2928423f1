#pragma once

#include <QString>

// The messaging service's capabilities changed (posted by the messaging manager); the
// call features' busy lamps offer messaging by them.
inline const QString VQX3MessagingServiceDidChangeCapabilitiesNotification =
    QStringLiteral("VQX3MessagingServiceDidChangeCapabilitiesNotification");
// The messaging providers' availability changed (object: the messaging manager); the
// contact model, the participants and the main window follow it.
inline const QString VQX3MessagingManagerDidChangeProviderAvailability =
    QStringLiteral("VQX3MessagingManagerDidChangeProviderAvailability");
// The domains the messaging service routes changed; the contact model validates the
// messaging addresses again.
inline const QString VQX3MessagingServiceDidChangeRoutableDomainsNotification =
    QStringLiteral("VQX3MessagingServiceDidChangeRoutableDomainsNotification");
// The capture sheet finished recording to a file; the touch bar's choices follow it.
inline const QString VQX3QIBDidFinishRecordingToFile = QStringLiteral("VQX3QIBDidFinishRecordingToFile");
