#pragma once

#include "Sources/Core/VQX3PortalURLData.h"

#include <QString>
#include <QUrl>

#include <memory>

// Reads portal links. A refused link gives nothing; the reason goes to the log only.
class VQX3PortalURLParser {
public:
    inline static const QString ClassName = QStringLiteral("VQX3PortalURLParser");

    static std::shared_ptr<VQX3PortalURLData> parse(const QUrl& url);
    static VQX3PortalURLAction actionForString(const QString& action);
};
