#pragma once

#include <QString>

#include <functional>
#include <optional>

// Passwords, tokens and private keys in the desktop's Secret Service (libsecret).
// A secret is found by its service and account; the store adds the program's own
// attribute so that other programs' items are never touched.
//
// The asynchronous forms run the D-Bus exchange off the main thread and call their
// completion later on the main thread. The synchronous forms wait at most the given
// time-out and then report failure, so a locked or missing keyring never holds the
// caller for long.
class SecretStore {
public:
    using Completion = std::function<void(bool succeeded, const QString& errorText)>;
    using LookupCompletion = std::function<void(std::optional<QString> secret, const QString& errorText)>;

    static constexpr int DefaultTimeoutMs = 3000;

    // The program's attribute value; "Lorimel" unless changed. Tests give each run its
    // own so that parallel runs never see each other's secrets.
    static void setApplicationScope(const QString& scope);
    static QString applicationScope();

    static void store(const QString& service, const QString& account, const QString& secret, Completion completion);
    static void lookup(const QString& service, const QString& account, LookupCompletion completion);
    static void remove(const QString& service, const QString& account, Completion completion);

    static bool storeSync(const QString& service, const QString& account, const QString& secret,
                          int timeoutMs = DefaultTimeoutMs, QString* errorText = nullptr);
    // No value when nothing is stored, the store did not answer in time or failed.
    static std::optional<QString> lookupSync(const QString& service, const QString& account,
                                             int timeoutMs = DefaultTimeoutMs, QString* errorText = nullptr);
    // True also when there was nothing to delete.
    static bool removeSync(const QString& service, const QString& account, int timeoutMs = DefaultTimeoutMs,
                           QString* errorText = nullptr);
    // Deletes every secret of the service; true when the store answered.
    static bool removeAllSync(const QString& service, int timeoutMs = DefaultTimeoutMs, QString* errorText = nullptr);
};
