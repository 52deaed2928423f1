#pragma once

#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHash>
#include <QImage>
#include <QPair>
#include <QPixmap>
#include <QString>

#include <memory>

// Small helpers the roster's views and menus share.
namespace VQX3RosterSupport {

inline bool allowed(const std::shared_ptr<KXCapability>& capability) { return KXCapability::isAllowed(capability); }

// The denial reason as the log lines print it; 0 for a missing capability.
inline qulonglong reasonOf(const std::shared_ptr<KXCapability>& capability) {
    return capability ? qulonglong(capability->denialReason()) : 0;
}

inline QImage image(const QString& name) { return VQX3ToolkitImages::imageNamed(name); }

inline QPixmap pixmap(const QString& name, int size) {
    const QImage picture = image(name);
    return picture.isNull()
               ? QPixmap()
               : QPixmap::fromImage(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

inline QColor color(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

} // namespace VQX3RosterSupport
