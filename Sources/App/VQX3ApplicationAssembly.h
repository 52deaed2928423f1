#pragma once

#include "Sources/Core/Container/VQX3Assembly.h"

#include <memory>

class VQX3ManagerAssembly;

// The application's own windows: the in-application notification windows.
class VQX3ApplicationAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("VQX3ApplicationAssembly"); }
    QList<VQX3Definition> definitions() const override;

    VQX3Definition notificationCenter() const;

    // The managers' assembly of the same container (no definition uses it).
    std::shared_ptr<VQX3ManagerAssembly> managerAssembly() const;
};
