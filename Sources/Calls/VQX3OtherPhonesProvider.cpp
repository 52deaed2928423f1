#include "VQX3OtherPhonesProvider.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/Windows/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QVariantMap>

QList<VQX3OtherPhone>& VQX3OtherPhonesProvider::workingList() {
    static SharedSlot<QList<VQX3OtherPhone>> slot;
    return *slot;
}

void VQX3OtherPhonesProvider::loadSharedInstances() {
    QList<VQX3OtherPhone> phones;
    for (const QVariant& entry : VQX3UserDefaultsUtil::otherPhones()) {
        const QVariantMap record = entry.toMap();
        phones << VQX3OtherPhone{record.value(QStringLiteral("label")).toString(),
                                 record.value(QStringLiteral("phone")).toString()};
    }
    workingList() = phones;
}

bool VQX3OtherPhonesProvider::saveCurrentPhones() {
    auto& phones = workingList();
    phones.removeIf(
        [](const VQX3OtherPhone& phone) { return phone.phone.simplified().remove(QLatin1Char(' ')).isEmpty(); });
    if (VQX3UserDefaultsUtil::currentUserId().isNull()) {
        VQX3Log::error("[%@] Other phones not saved: nobody is signed in", ClassName);
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(
            QString(), VQX3LocalizedString("VQX3OtherPhonesNotSavedMessage",
                                           "Your other phones could not be saved because you are not signed in. "
                                           "They are kept until you sign in and save them again."));
        return false;
    }
    QVariantList records;
    for (const VQX3OtherPhone& phone : phones) {
        records << QVariantMap{{QStringLiteral("phone"), phone.phone}, {QStringLiteral("label"), phone.label}};
    }
    VQX3UserDefaultsUtil::saveOtherPhones(records);
    loadSharedInstances();
    return true;
}
