#pragma once

#include <QImage>
#include <QString>

// Pictures of the toolkit's controls by resource name: "<name>.png" from the bundle
// when it ships one, else its "<name>.svg" drawn at the picture's own size, otherwise
// a small drawn picture in theme colours for the names the toolkit itself uses
// (submenu arrows, ticks, the combo-box arrow, clear and search symbols, disclosure
// triangles). An unknown name gives a null image.
namespace VQX3ToolkitImages {

QImage imageNamed(const QString& name);
// The bundle's "<name>.svg" drawn at its own size; a null image without one.
QImage svgImageNamed(const QString& name);

} // namespace VQX3ToolkitImages
