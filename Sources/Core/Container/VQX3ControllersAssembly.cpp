/*
 * Supplies no definitions, so filing this assembly leaves a container's entries unchanged.
 */
#include "VQX3ControllersAssembly.h"

QList<VQX3Definition> VQX3ControllersAssembly::definitions() const { return {}; }
