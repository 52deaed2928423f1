#pragma once

#include <QPixmap>
#include <QString>

// The icons of notification rows by resource name: the bundle's picture when it
// ships one, else a round badge in theme colours with a mark for the kind.
namespace VQX3NotificationImages {

QPixmap imageNamed(const QString& name, int size);

} // namespace VQX3NotificationImages
