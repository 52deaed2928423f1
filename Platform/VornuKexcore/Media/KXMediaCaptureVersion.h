#pragma once

#include <QString>

class KXMediaCaptureVersion {
public:
    static QString version() { return QStringLiteral("1.0.0"); }
};
