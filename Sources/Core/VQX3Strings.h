#pragma once

#include <QString>

// Texts that more than one screen shows: the common button titles and the texts of the
// contact-group name editor (whose keys the contact-group error texts share).
class VQX3Strings {
public:
    VQX3Strings() = delete;

    static QString commonDismiss();
    static QString commonOK();
    static QString commonCancel();
    static QString contactGroupEditNameTitle();
    static QString contactGroupEditNameTitleLabel();
    // A format: the caller fills in the limit ("%lu").
    static QString contactGroupEditNameCharLimitFormat();
    static QString contactGroupEditNameAlreadyExisting();
    static QString contactGroupEditNameInvalidCharacters();
    static QString contactGroupEditNameErrorMessage();
};
