/*
 * Declares an assembly with a single definition, the main window controller's, which definitions()
 * returns in a list.
 */
#pragma once

#include "Sources/Core/Container/VQX3Assembly.h"

// The window controllers.
class VQX3ControllersAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("VQX3ControllersAssembly"); }
    QList<VQX3Definition> definitions() const override;

    VQX3Definition mainWindowController() const;
};
