#pragma once

#include <QString>

// Which names contacts show: the locale whose language decides between native and
// ASCII names, and a display name put together in a display order. Class operations
// only, called by this class's name.
class VQX3ContactNameOrder {
public:
    VQX3ContactNameOrder() = delete;

    static QString displayNameWithFirsName(const QString& firstName, const QString& lastName, unsigned displayOrder);
    // The locale whose language decides between native and ASCII names.
    static void setPreferedLocale(const QString& identifier);
    static QString preferedLocale();
    static QString languageCodeFromLocale(const QString& identifier);
    static bool isNativeFieldPrefered(const QString& language);
};
