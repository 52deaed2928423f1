/*
 * Supplies one fixed version text, independent of any object or state.
 */
#pragma once

#include <QString>

class VQXLVersion {
public:
    static QString version() { return QStringLiteral("1.0.0"); }
};
