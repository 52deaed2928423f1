#pragma once

#include "Sources/Configuration/VQX3NexboardSettingsModel.h"
#include "Sources/Core/VQX3NexboardSettingsNotifications.h"

#include <QString>

#include <functional>
#include <memory>

class VQX3Config;

// Tells every holder of a dashboard layout that a stored layout changed. The object is
// the saved layout (none after the messaging-provider adjustment); the user info marks
// who saved it, so that the saver can skip its own change.
inline const QString VQX3NexboardSettingsDidChangeNotification = QStringLiteral("VQX3NexboardSettingsDidChange");
inline const QString VQX3NexboardViewControllerNotificationIndetifier =
    QStringLiteral("VQX3NexboardViewControllerNotificationIndetifier");
inline const QString VQX3NexboardSettingsViewControllerNotificationIndetifier =
    QStringLiteral("VQX3NexboardSettingsViewControllerNotificationIndetifier");
inline const QString VQXLClientReceivedNewConfigurationNotification =
    QStringLiteral("VQXLClientReceivedNewConfiguration");

class VQX3MainWindowSession;

// The dashboard layouts kept per user extension under "nexboardSettings" in the local
// preferences, and what their defaults depend on. The session answers the signed-in
// user, the preferences and the client's mode and cloud account.
namespace VQX3NexboardSettingsStore {

// The application mode, the provisioned messaging providers and meeting panel, and
// whether a cloud account exists, as they are now.
VQX3NexboardSettingsModel::Environment environment(VQX3MainWindowSession& session);
// The signed-in user's extension (the connection manager's user name).
QString currentUserExtension(VQX3MainWindowSession& session);
std::shared_ptr<VQX3Config> currentConfig(VQX3MainWindowSession& session);

// The layout stored for an extension, or none. The stored layouts are shared objects:
// every holder (the dashboard, the options) gets the same one and changes it in place;
// a change reaches the file only when one of them saves. A configuration read anew
// from the file gives new objects.
VQX3NexboardSettingsModelPtr storedSettingsModel(VQX3MainWindowSession& session, const QString& extension);
// The layout of the signed-in user: the stored one, else the mode's default (which is
// not written until the user saves a change).
VQX3NexboardSettingsModelPtr settingsModelOfSignedInUser(VQX3MainWindowSession& session);
VQX3NexboardSettingsModelPtr defaultSettingsModelWithUserExtension(VQX3MainWindowSession& session,
                                                                   const QString& extension);

// Stores the layout under its extension, writes the preferences and posts the change
// with the saver's mark. False (nothing stored, nothing posted) without an extension or
// a configuration, or when the file cannot be written.
// The saved object becomes the stored layout and is the notification's object.
bool saveSettingsModel(VQX3MainWindowSession& session, const VQX3NexboardSettingsModelPtr& model,
                       const QString& saverMark);

// Keeps the messages section of every stored layout in step with the provisioned
// providers; saves once and posts (without object) when a layout changed.
bool adjustStoredLayoutsToMessagingProviders(VQX3MainWindowSession& session, bool anyMessagingProviderEnabled);

// Tests answer the signed-in user's extension; an empty function restores the
// connection manager's.
void setUserExtensionProvider(std::function<QString()> provider);

} // namespace VQX3NexboardSettingsStore
