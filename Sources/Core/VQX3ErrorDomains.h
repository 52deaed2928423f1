#pragma once

#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QString>

// Error domains that the error texts know by identity, beside those of the SDK and
// the client library.

// The screen-link framework's domain.
inline const QString RZTovrelErrorDomain = QStringLiteral("RZTovrelErrorDomain");

// The application's own domain of desk-phone shared control; code 1: no desk-phone
// endpoint is available.
inline const QString VQX3SharedControlErrorDomain = QStringLiteral("VQX3SharedControlErrorDomain");
