#pragma once

#include <QImage>
#include <QString>

// Pictures of the toolkit's controls by resource name: "<name>.png" from the bundle
// when it ships one, otherwise a small drawn picture in theme colours for the names
// the toolkit itself uses (submenu arrows, ticks, the combo-box arrow, clear and
// search symbols, disclosure triangles). An unknown name gives a null image.
namespace VQX3ToolkitImages {

QImage imageNamed(const QString& name);

} // namespace VQX3ToolkitImages
