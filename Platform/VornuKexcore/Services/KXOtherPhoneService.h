#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QString>

#include <memory>
#include <mutex>

class KXOtherPhoneServiceDelegate;
class KXUser;

// Other-phone mode: calls ring on, and go out through, another phone number.
class KXOtherPhoneService : public std::enable_shared_from_this<KXOtherPhoneService> {
public:
    explicit KXOtherPhoneService(std::weak_ptr<KXUser> user) : m_user(std::move(user)) {}

    // The other phone's number; null while the mode is off.
    // Safe to read from any thread.
    QString otherPhoneNumber() const {
        std::lock_guard lock(m_numberMutex);
        return m_number;
    }
    std::shared_ptr<KXOtherPhoneServiceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXOtherPhoneServiceDelegate> delegate) { m_delegate = std::move(delegate); }

    // Errors: 5 when the user is not registered, 200 for a number that is not one.
    void activateOtherPhoneModeWithNumber(const QString& number, KXCompletionHandler completionHandler);
    void deactivateOtherPhoneModeWithCompletionHandler(KXCompletionHandler completionHandler);

    static bool isDialableNumber(const QString& number);

private:
    std::weak_ptr<KXUser> m_user;
    std::weak_ptr<KXOtherPhoneServiceDelegate> m_delegate;
    void setNumber(const QString& number) {
        std::lock_guard lock(m_numberMutex);
        m_number = number;
    }

    mutable std::mutex m_numberMutex;
    QString m_number;
};
