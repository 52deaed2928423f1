/*
 * Supplies no definitions, so filing this assembly adds no entries to a container.
 */
#include "VQX3ApplicationAssembly.h"

QList<VQX3Definition> VQX3ApplicationAssembly::definitions() const { return {}; }
