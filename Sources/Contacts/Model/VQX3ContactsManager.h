#pragma once

#include <QString>

// The signed-in user's contacts, groups and favorites; one for the process.
class VQX3ContactsManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactsManager");

    VQX3ContactsManager();
    ~VQX3ContactsManager();
    VQX3ContactsManager(const VQX3ContactsManager&) = delete;
    VQX3ContactsManager& operator=(const VQX3ContactsManager&) = delete;
};
