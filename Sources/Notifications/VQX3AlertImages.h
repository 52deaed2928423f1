#pragma once

#include <QImage>
#include <QString>

// Pictures of the alerts and the error-center rows by resource name: the bundle's
// "<name>.png" when it ships one, otherwise a small picture drawn in theme colours
// (the error emblem, the eight spinner frames, the check box, the row emblems and
// the chevron). An unknown name gives a null image.
namespace VQX3AlertImages {

QImage imageNamed(const QString& name);

} // namespace VQX3AlertImages
