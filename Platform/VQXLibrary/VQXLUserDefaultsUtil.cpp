/*
 * Reads and writes three entries in the standard user defaults. Both server entries pass through
 * store, which checks the text before it touches the defaults, so a refused text leaves the
 * earlier entry in place.
 */
#include "VQXLUserDefaultsUtil.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QStringList>

namespace {

// "host:5061:tls" has three parts and a port within 1 to 65535, so it passes; "host:0:tls" and
// "host:5061" do not. value(1) gives an empty text when there is no second part, which toInt
// rejects.
bool isServerInfo(const QString& info) {
    const QStringList parts = info.split(QLatin1Char(':'));
    bool portOk = false;
    const int port = parts.value(1).toInt(&portOk);
    return parts.size() == 3 && !parts.at(0).isEmpty() && portOk && port > 0 && port <= 65535 && !parts.at(2).isEmpty();
}

bool store(const QString& key, const QString& info) {
    if (!info.isEmpty() && !isServerInfo(info)) {
        return false;
    }
    // An empty text skips the format check and is passed on as an invalid QVariant.
    UserDefaults::standardUserDefaults().setObject(key, info.isEmpty() ? QVariant() : QVariant(info));
    return true;
}

} // namespace

QString VQXLUserDefaultsUtil::configurationEmailAddress() {
    const QVariant value = UserDefaults::standardUserDefaults().objectForKey(ConfigurationEmailAddressKey);
    return value.isValid() ? value.toString() : QString();
}

void VQXLUserDefaultsUtil::setConfigurationEmailAddress(const QString& address) {
    UserDefaults::standardUserDefaults().setObject(ConfigurationEmailAddressKey,
                                                   address.isEmpty() ? QVariant() : QVariant(address));
}

bool VQXLUserDefaultsUtil::setPelqPrimaryServerInfo(const QString& info) {
    return store(PelqPrimaryServerInfoKey, info);
}

bool VQXLUserDefaultsUtil::setPelqSecondaryServerInfo(const QString& info) {
    return store(PelqSecondaryServerInfoKey, info);
}

QString VQXLUserDefaultsUtil::pelqPrimaryServerInfo() {
    return UserDefaults::standardUserDefaults().stringForKey(PelqPrimaryServerInfoKey);
}

QString VQXLUserDefaultsUtil::pelqSecondaryServerInfo() {
    return UserDefaults::standardUserDefaults().stringForKey(PelqSecondaryServerInfoKey);
}
