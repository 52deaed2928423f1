#pragma once

#include <QString>

class VQXLClient;
class VQXLXSDConfigurationData;

// The settings text that the mail add-in reads from its settings item: one compact
// JSON object built from the provisioned configuration. It carries conference numbers
// and the user's names, so it is written only to the settings item and never logged.
// The moderator code is left out: the add-in writes invitations, which never carry it,
// and the mailbox is no place to keep the key to the user's own conferences.
class VQX3OutlookAddOnConfiguration {
public:
    inline static const QString ClassName = QStringLiteral("VQX3OutlookAddOnConfiguration");

    // A null text when the object cannot be serialised. The cloud login is the user's
    // cloud account (getVornuCloudUserName).
    static QString configurationJSONFrom(const VQXLXSDConfigurationData& data, const QString& cloudLoginId);
    // The account of the client's cached cloud credentials, or the empty text.
    static QString getVornuCloudUserName(const VQXLClient* client);
};
