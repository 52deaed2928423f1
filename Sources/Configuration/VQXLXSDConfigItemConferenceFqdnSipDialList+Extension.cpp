#include "VQXLXSDConfigItemConferenceFqdnSipDialList+Extension.h"

#include "Platform/VQXLibrary/VQXLXSDConfigItemConferenceFqdnSipDialList.h"

namespace VQX3VQXLXSDConfigItemConferenceFqdnSipDialListExtension {

bool containsHost(const VQXLXSDConfigItemConferenceFqdnSipDialList* item, const QString& host) {
    if (!item || host.isNull()) {
        return false;
    }
    const QStringList values = item->values();
    return !values.isEmpty() && isDomainName(host, values);
}

bool isDomainName(const QString& name, const QStringList& list) {
    if (name.isNull()) {
        return false;
    }
    for (const QString& entry : list) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace VQX3VQXLXSDConfigItemConferenceFqdnSipDialListExtension
