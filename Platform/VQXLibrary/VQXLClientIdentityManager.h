#pragma once

#include "VQXLPasswordString.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Error;
class VQXLClientIdentityManager;

class VQXLClientIdentityManagerDelegate {
public:
    virtual ~VQXLClientIdentityManagerDelegate() = default;
    virtual void clientIdentityManagerClientIdentityWillExpireInDays(VQXLClientIdentityManager&, int) {}
    virtual void clientIdentityManagerDidChangeClientIdentity(VQXLClientIdentityManager&) {}
    virtual void clientIdentityManagerDidRemoveClientIdentity(VQXLClientIdentityManager&) {}
};

// The client identities (certificate + private key) for servers that ask for one.
// Certificates are kept in the application's data folder, private keys in the
// Secret Service.
class VQXLClientIdentityManager {
public:
    inline static const QString ClassName = QStringLiteral("VQXLClientIdentityManager");
    inline static const QString SecretService = QStringLiteral("VQXLClientIdentity");
    // Within this many days of expiry the delegates are warned.
    static constexpr int ExpiryWarningDays = 30;

    void addDelegate(const std::shared_ptr<VQXLClientIdentityManagerDelegate>& delegate);

    // Every stored identity, or nothing with the error when the folder cannot be read.
    std::optional<QList<QVariantMap>> loadIdentities(std::optional<Error>* error = nullptr) const;
    // The identities of the file, through the completion (later, on the main thread, once
    // the private key is in the Secret Service); none with an OS-status error −25264 for a
    // wrong or missing password.
    using ImportCompletion =
        std::function<void(const QList<QVariantMap>& identities, const std::optional<Error>& error)>;
    void importIdentitiesFromPKCS12File(const QString& path, const VQXLPasswordString& password,
                                        ImportCompletion completion);
    // Reads the identity of a PKCS #12 file without storing anything: the staged
    // identity carries its private key in memory until installStagedIdentity() puts it
    // into the Secret Service (a staged identity that is dropped leaves no trace). An
    // OS-status error −25264 for a wrong or missing password.
    QList<QVariantMap> stageIdentitiesFromPKCS12File(const QString& path, const VQXLPasswordString& password,
                                                     std::optional<Error>* error = nullptr) const;
    void installStagedIdentity(const QVariantMap& staged, ImportCompletion completion);
    static bool isStaged(const QVariantMap& identity);
    // One certificate (PEM or DER); an OS-status error −25299 when it is already stored.
    QVariantMap importIdentityFromCERFile(const QString& path, std::optional<Error>* error = nullptr);

    QVariantMap identity() const { return m_identity; }
    bool setIdentity(const QVariantMap& identity, bool persistent, std::optional<Error>* error = nullptr);
    void removeIdentity();
    // Tells the delegates that the identity the server knows for this user expires in
    // this many days (0: no warning any more).
    void reportExpiryInDays(int days);
    void wipe();

private:
    static QVariantMap storeCertificate(const QByteArray& der, std::optional<Error>* error);
    void checkExpiry();
    // Tells every delegate later on the main thread, while this manager lives.
    template <typename F>
    void notify(F call);

    std::vector<std::weak_ptr<VQXLClientIdentityManagerDelegate>> m_delegates;
    QVariantMap m_identity;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
