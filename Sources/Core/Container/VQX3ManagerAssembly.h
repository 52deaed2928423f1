/*
 * Declares an assembly whose methods build a new definition at each call; the objects themselves
 * are kept by the container's entries.
 */
#pragma once

#include "VQX3Assembly.h"

// The long-lived managers.
class VQX3ManagerAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("VQX3ManagerAssembly"); }
    QList<VQX3Definition> definitions() const override;

    VQX3Definition callSessionManager() const;
    VQX3Definition connectionManager() const;
    VQX3Definition windowManager() const;
    VQX3Definition devices() const;
};
