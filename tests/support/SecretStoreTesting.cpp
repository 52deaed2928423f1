#include "SecretStoreTesting.h"

#include "TestSupport.h"

#include "Platform/Desktop/SecretStore.h"

namespace SecretStoreTesting {

namespace {

// Longer than the store's own time-out, so that every request is answered in time.
constexpr int WaitMs = SecretStore::TimeoutMs + 5000;

bool removeAccount(const QString& service, const QString& account) {
    std::optional<bool> result;
    SecretStore::remove(service, account, [&result](bool succeeded, const QString&) { result = succeeded; });
    TestSupport::runUntil([&result] { return result.has_value(); }, WaitMs);
    return result.value_or(false);
}

} // namespace

bool store(const QString& service, const QString& account, const QString& secret) {
    std::optional<bool> result;
    SecretStore::store(service, account, secret, [&result](bool succeeded, const QString& errorText) {
        if (!succeeded) {
            qWarning("The Secret Service did not store the secret: %s", qPrintable(errorText));
        }
        result = succeeded;
    });
    TestSupport::runUntil([&result] { return result.has_value(); }, WaitMs);
    return result.value_or(false);
}

std::optional<QString> lookup(const QString& service, const QString& account) {
    bool answered = false;
    std::optional<QString> found;
    SecretStore::lookup(service, account, [&](std::optional<QString> secret, const QString&) {
        found = std::move(secret);
        answered = true;
    });
    TestSupport::runUntil([&answered] { return answered; }, WaitMs);
    return found;
}

bool remove(const QString& service, const QString& account) {
    return removeAccount(service, account.isNull() ? QStringLiteral("") : account);
}

bool removeAll(const QString& service) { return removeAccount(service, QString()); }

} // namespace SecretStoreTesting
