/*
 * Declares an assembly that hands over its definitions through definitions(), here just the one
 * from client().
 */
#pragma once

#include "Sources/Core/Container/VQX3Assembly.h"

// The client library's client.
class VQX3ClientLibraryAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("VQX3ClientLibraryAssembly"); }
    QList<VQX3Definition> definitions() const override;

    VQX3Definition client() const;
};
