#pragma once

#include <QString>

// Posted by the application when the URL-scheme handler buffered a URL; the URL is in
// the user info under the key below.
inline const QString VQX3ProtocolHandlerDidAddURLToBufferNotification =
    QStringLiteral("VQX3ProtocolHandlerDidAddURLToBufferNotification");
inline const QString VQX3ProtocolHandlerDidAddURLToBufferNotificationURLKKey =
    QStringLiteral("VQX3ProtocolHandlerDidAddURLToBufferNotificationURLKKey");
