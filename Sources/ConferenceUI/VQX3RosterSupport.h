/*
 * Inline wrappers that give the roster's menus and views one short call each for permissions,
 * pictures, colours and menu nodes. They keep no state of their own and hand the work to the
 * capability, image, colour and menu node types.
 */
#pragma once

#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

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
    // A null picture gives a null pixmap. Otherwise it is fitted into a square of the given size:
    // a 40 by 20 picture asked for at 16 becomes 16 by 8.
    const QImage picture = image(name);
    return picture.isNull()
               ? QPixmap()
               : QPixmap::fromImage(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

inline QColor color(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

// An entry of the roster's participant menus.
inline std::shared_ptr<VQX3MenuNode> menuEntry(QString title, qint64 type, bool enabled, bool tick, bool separator,
                                               QString automation, VQX3MenuNode::ClickHandler handler) {
    VQX3MenuNode::Values values;
    values.title = std::move(title);
    values.type = type;
    values.enabled = enabled;
    // The tick is separate from the enabled state, so a ticked entry can still be disabled.
    values.representedFeatureEnabled = tick;
    values.drawSeparator = separator;
    values.automationIdentifier = std::move(automation);
    values.onClickHandler = std::move(handler);
    return VQX3MenuNode::make(std::move(values));
}

} // namespace VQX3RosterSupport
