#pragma once

#include <QString>

// The few user defaults the client library keeps.
class VQXLUserDefaultsUtil {
public:
    inline static const QString ConfigurationEmailAddressKey = QStringLiteral("VQXLConfigurationEmailAddress");
    inline static const QString PelqPrimaryServerInfoKey = QStringLiteral("VQXLPelqPrimaryServerInfo");
    inline static const QString PelqSecondaryServerInfoKey = QStringLiteral("VQXLPelqSecondaryServerInfo");

    // The e-mail address of the last e-mail configuration, or a null text.
    static QString configurationEmailAddress();
    static void setConfigurationEmailAddress(const QString& address);
    // "host:port:transport"; anything else is refused.
    static bool setPelqPrimaryServerInfo(const QString& info);
    static bool setPelqSecondaryServerInfo(const QString& info);
    static QString pelqPrimaryServerInfo();
    static QString pelqSecondaryServerInfo();
};
