#include "KXOtherPhoneService.h"

#include "KXOtherPhoneServiceDelegate.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXUser.h"

#include <QRegularExpression>

bool KXOtherPhoneService::isDialableNumber(const QString& number) {
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9]{2,20}$"));
    QString compact = number;
    compact.remove(QRegularExpression(QStringLiteral("[\\s().-]")));
    return pattern.match(compact).hasMatch();
}

void KXOtherPhoneService::activateOtherPhoneModeWithNumber(const QString& number,
                                                           KXCompletionHandler completionHandler) {
    auto user = m_user.lock();
    int code = 0;
    if (!user || !user->isRegistered()) {
        code = KXErrorInvalidState;
    } else if (!isDialableNumber(number)) {
        code = KXErrorInvalidParameter;
    }
    if (code == 0) {
        setNumber(number.trimmed());
        user->m_server->setOtherPhoneNumber(user->address(), number.trimmed());
    }
    std::weak_ptr<KXOtherPhoneService> weak = weak_from_this();
    dispatchMain([weak, code, completionHandler] {
        auto self = weak.lock();
        if (code == 0 && self) {
            if (auto delegate = self->delegate()) {
                delegate->otherPhoneServiceDidActivate(self);
            }
        }
        if (completionHandler) {
            completionHandler(code == 0 ? std::nullopt : std::optional(KXMakeError(code)));
        }
    });
}

void KXOtherPhoneService::deactivateOtherPhoneModeWithCompletionHandler(KXCompletionHandler completionHandler) {
    const bool wasActive = !otherPhoneNumber().isNull();
    setNumber(QString());
    if (auto user = m_user.lock()) {
        user->m_server->setOtherPhoneNumber(user->address(), QString());
    }
    std::weak_ptr<KXOtherPhoneService> weak = weak_from_this();
    dispatchMain([weak, wasActive, completionHandler] {
        auto self = weak.lock();
        if (wasActive && self) {
            if (auto delegate = self->delegate()) {
                delegate->otherPhoneServiceDidDeactivate(self);
            }
        }
        if (completionHandler) {
            completionHandler(wasActive ? std::nullopt : std::optional(KXMakeError(KXErrorInvalidState)));
        }
    });
}
