#pragma once

#include <QImage>
#include <QString>

namespace VQX3BundlePictures {

// The bundle's "<name>.png" read, or with type "svg" its "<name>.svg" drawn at its own
// size; a null image without one. Each picture is read once per resource folder: rows
// painted again and controls made again for every call share the first reading.
QImage picture(const QString& name, const QString& type);

} // namespace VQX3BundlePictures
