#pragma once

#include <QList>
#include <QString>

// One saved other phone: its label key ("Home", "Mobile", "Other" or a custom text) and
// its number as typed (null for a row added and not filled in).
struct VQX3OtherPhone {
    QString label;
    QString phone;
    bool operator==(const VQX3OtherPhone&) const = default;
};

// The user's list of other phones as the settings window edits it: a working list,
// loaded from the user defaults of the current user and written back on save.
class VQX3OtherPhonesProvider {
public:
    inline static const QString ClassName = QStringLiteral("VQX3OtherPhonesProvider");

    static QList<VQX3OtherPhone>& workingList();
    static void loadSharedInstances();
    // Drops rows without a number and stores the list for the current user. Without a
    // current user nothing can be stored: the edits stay in the working list, the user
    // is told, and false is returned.
    static bool saveCurrentPhones();
};
