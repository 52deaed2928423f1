/*
 * Holds the SIP server list as a list of maps and converts it to and from typed entries.
 * normalized() accepts maps or short strings, runs each through fromMap() and toMap(), and gives
 * back one uniform list or an invalid value.
 */
#include "VQXLXSDSipControllerList.h"

VQXLXSDSipControllerList::VQXLXSDSipControllerList() { m_value = QVariantList(); }

QList<VQXLXSDSipController> VQXLXSDSipControllerList::values() const {
    QList<VQXLXSDSipController> result;
    for (const QVariant& entry : m_value.toList()) {
        VQXLXSDSipController controller;
        // An entry that does not parse is skipped here, whereas normalized() turns down the whole
        // list for it.
        if (VQXLXSDSipController::fromMap(entry.toMap(), &controller)) {
            result.append(controller);
        }
    }
    return result;
}

void VQXLXSDSipControllerList::setValues(const QList<VQXLXSDSipController>& values) {
    QVariantList list;
    for (const VQXLXSDSipController& controller : values) {
        list.append(controller.toMap());
    }
    m_value = list;
}

QVariant VQXLXSDSipControllerList::normalized(const QVariant& value) const {
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        return {};
    }
    QVariantList list;
    for (const QVariant& entry : value.toList()) {
        VQXLXSDSipController controller;
        if (entry.typeId() == QMetaType::QString) {
            // "host:port:transport", the short form of the settings file.
            const QStringList parts = entry.toString().split(QLatin1Char(':'));
            // "pbx:5060" gives a host and a port, and fromMap() fills in TLS; "pbx:" has an empty
            // port, which fails the conversion and with it the list.
            QVariantMap map{{QStringLiteral("hostname"), parts.value(0)}};
            if (parts.size() > 1) {
                map.insert(QStringLiteral("port"), parts.at(1));
            }
            if (parts.size() > 2) {
                map.insert(QStringLiteral("transportType"), parts.at(2));
            }
            if (!VQXLXSDSipController::fromMap(map, &controller)) {
                return {};
            }
        } else if (!VQXLXSDSipController::fromMap(entry.toMap(), &controller)) {
            return {};
        }
        list.append(controller.toMap());
    }
    return list;
}
