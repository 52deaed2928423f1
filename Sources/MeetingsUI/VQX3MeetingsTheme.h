#pragma once

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QPalette>
#include <QWidget>

// Theme lookups of the meetings screens by key.
namespace VQX3MeetingsTheme {

inline QColor color(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

inline QFont font(const char* name, const char* size) {
    return VQX3FontExtension::fontForKeys(QString::fromLatin1(name), QString::fromLatin1(size));
}

// The texts of a label or field in the theme colour.
inline void setTextColor(QWidget* widget, const char* key) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color(key));
    palette.setColor(QPalette::Text, color(key));
    palette.setColor(QPalette::ButtonText, color(key));
    widget->setPalette(palette);
}

} // namespace VQX3MeetingsTheme
