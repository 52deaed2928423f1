#pragma once

#include <QString>

#include <functional>
#include <optional>

// Passwords, tokens and private keys in the desktop's Secret Service (libsecret).
// A secret is found by its service and account; the store adds the program's own
// attribute so that other programs' items are never touched.
//
// Every request goes to the Service through libsecret's asynchronous calls on the main
// thread's event loop and answers through its completion, once, later on the main
// thread (never inside the call). Requests run one after another in the order they
// were made, so a removal made after a store is never overtaken by it. A request the
// Service has not answered within TimeoutMs is cancelled and fails, so a locked or
// missing keyring never holds a caller for long.
class SecretStore {
public:
    // Posted (no object) on the main thread the first time in a run that a secret cannot
    // be stored (no Service, a locked keyring, a refusal), with the reason under
    // ErrorTextKey: the program goes on without keeping the secret and tells the user once.
    inline static const QString DidFailToStoreNotification = QStringLiteral("SecretStoreDidFailToStoreNotification");
    inline static const QString ErrorTextKey = QStringLiteral("SecretStoreErrorTextKey");
    // The user-defaults key that holds why the last store failed, until one succeeds:
    // a later start tells the person why the password is asked for again.
    inline static const QString NotKeptDefaultsKey = QStringLiteral("LorimelSecretsNotKeptReason");
    // Lets the next failure be posted again (between tests).
    static void resetFailureNotice();

    using Completion = std::function<void(bool succeeded, const QString& errorText)>;
    // No secret when nothing is stored or the request failed (then with the error text).
    using LookupCompletion = std::function<void(std::optional<QString> secret, const QString& errorText)>;

    static constexpr int TimeoutMs = 15000;

    // The program's attribute value; "Lorimel" unless changed. Tests give each run its
    // own so that parallel runs never see each other's secrets.
    static void setApplicationScope(const QString& scope);
    static QString applicationScope();

    static void store(const QString& service, const QString& account, const QString& secret, Completion completion);
    static void lookup(const QString& service, const QString& account, LookupCompletion completion);
    // Succeeds also when there was nothing to delete. A null account deletes every
    // secret of the service.
    static void remove(const QString& service, const QString& account, Completion completion);
};
