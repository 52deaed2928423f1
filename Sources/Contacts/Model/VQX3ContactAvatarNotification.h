#pragma once

#include <QString>

// Posted with the VQX3Contact as object when the picture it fetched has arrived; the
// lists repaint the rows of that contact.
inline const QString VQX3ContactAvatarDidChangeNotification = QStringLiteral("VQX3ContactAvatarDidChangeNotification");
