#pragma once

#include <QImage>
#include <QString>

// Pictures of the main window's bars by resource name: "<name>.png" from the bundle
// when it ships one, otherwise a drawn picture in theme colours (tab icons in their
// normal, active and hover forms, the title-bar and footer buttons, the badge).
namespace VQX3MainWindowImages {

QImage imageNamed(const QString& name);

} // namespace VQX3MainWindowImages
