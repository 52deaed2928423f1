#pragma once

#include <QString>

// Remembers which portal address replaces an old conference-server address, for the
// life of the process.
class VQXLVerdakDesktopServerURLConverter {
public:
    // Keeps the pair; an empty address on either side stores nothing.
    static void storeVerdakURL(const QString& verdakURL, const QString& portalURL);
    // The portal address stored for the old address, or empty when there is none.
    static QString portalURLForVerdakDesktopServerULR(const QString& verdakURL);
};
