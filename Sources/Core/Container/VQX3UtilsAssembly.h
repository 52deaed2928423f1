#pragma once

#include "VQX3Assembly.h"

// The file manager, and later the configuration factory and its preferences.
class VQX3UtilsAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("VQX3UtilsAssembly"); }
    QList<VQX3Definition> definitions() const override;

    VQX3Definition fileManager() const;
};
