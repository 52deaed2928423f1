#pragma once

#include "Sources/Core/Container/VQX3Assembly.h"

// The file manager, the configuration factory and the local preferences it gives.
class VQX3UtilsAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("VQX3UtilsAssembly"); }
    QList<VQX3Definition> definitions() const override;

    VQX3Definition fileManager() const;
    VQX3Definition configFactory() const;
    VQX3Definition defaultConfig() const;
    VQX3Definition currentConfig() const;
};
