#pragma once

#include <QString>

// Whether a text is a plausible e-mail address: one "@", a local part, and a domain
// of at least two labels made of letters, digits and hyphens.
class VQXLEmailValidator {
public:
    static bool isValidEmailAddress(const QString& address);
};
