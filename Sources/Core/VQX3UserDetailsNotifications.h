#pragma once

#include <QString>

// Posted by the user-details provider (object: the provider) when the signed-in user's
// details change; the screens that show the user's name or picture listen.
inline const QString VQX3UserDetailsDidChangeNotification = QStringLiteral("VQX3UserDetailsDidChangeNotification");
