#pragma once

#include "Sources/Core/Container/VQX3Assembly.h"

// The application's own windows: the in-application notification windows.
class VQX3ApplicationAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("VQX3ApplicationAssembly"); }
    QList<VQX3Definition> definitions() const override;

    VQX3Definition notificationCenter() const;
};
