#pragma once

#include <QString>

// Notifications of the contact model and the contact lists that screens in other
// branches of the layers follow (the call features' busy lamps, the call stack, the
// dial bar and the main window's bars).

// The contact model reloaded its contacts (object: the contacts manager).
inline const QString VQX3ContactReloadedNotification = QStringLiteral("VQX3ContactReloadedNotification");
// The messaging addresses of the contacts were validated.
inline const QString VQX3ContactsManagerDidValidateContactsMessagingAddressesNotification =
    QStringLiteral("VQX3ContactsManagerDidValidateContactsMessagingAddressesNotification");
// Contact-group mode starts: with a ContactGroup as object, contacts are to be added
// to that group; without one, a new group is made.
inline const QString VQX3StartContactsGroupModeNotification = QStringLiteral("VQX3StartContactsGroupModeNotification");
// The search of the contact lists was cancelled.
inline const QString VQX3UnifiedSearchViewControllerCancelSearchActionNotification =
    QStringLiteral("VQX3UnifiedSearchViewControllerCancelSearchActionNotification");
// Posted with the contact as object when its presence changed.
inline const QString VQX3NotificationContactPresenceLoaded = QStringLiteral("VQX3NotificationContactPresenceLoaded");
