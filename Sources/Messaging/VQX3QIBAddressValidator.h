#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class VQX3ConfigFactory;
class VQX3QIBMessagingManager;

// One validation job: which of a list of addresses one messaging provider can reach.
// The addresses are checked locally first (an e-mail form at one of the provider's
// routable domains) and then, where the user agreed and the service allows it, by
// the service. Runs on the main thread; the completion is called once.
class VQX3QIBAddressValidator : public std::enable_shared_from_this<VQX3QIBAddressValidator>,
                                public KXDataRetrievalWatcherOfDelegate<KXMessagingAddressValidationResult> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBAddressValidator");
    inline static const QString ErrorDomain = QStringLiteral("VQX3QIBAddressesValidationErrorDomain");
    using CompletionHandler = std::function<void(const QStringList& validAddresses)>;

    // initWithAddresses:providerType:configFactory:messagingManager:
    VQX3QIBAddressValidator(QStringList addresses, unsigned providerType,
                            std::shared_ptr<VQX3ConfigFactory> configFactory,
                            std::weak_ptr<VQX3QIBMessagingManager> messagingManager);
    static std::shared_ptr<VQX3QIBAddressValidator> create(const QStringList& addresses, unsigned providerType,
                                                           std::shared_ptr<VQX3ConfigFactory> configFactory,
                                                           const std::shared_ptr<VQX3QIBMessagingManager>& manager);
    ~VQX3QIBAddressValidator() override;

    // The addresses in the form log lines show them.
    static QStringList confidentialAddressesForAddresses(const QStringList& addresses);

    QStringList addresses() const { return m_addresses; }
    unsigned providerType() const { return m_providerType; }
    QStringList encodedAddresses() const { return m_encodedAddresses; }
    std::shared_ptr<KXAddressValidationWatcher> dataRetrieval() const { return m_dataRetrieval; }

    void requestFullValidationWithCompletionHandler(CompletionHandler completionHandler);
    QStringList locallyValidatedAddresses() const;
    bool remoteValidationEnabledForProviderType(unsigned providerType) const;
    void validateMessagingAddressesRemotely(const QStringList& addresses, unsigned providerType);
    void completeValidationWithValidatedAddresses(const QStringList& addresses, const std::optional<Error>& error);

    // The user's consent to remote checks (the local setting).
    bool QIBAddressValidationAllowed() const;
    QStringList routableDomainsForProviderType(unsigned providerType) const;
    bool validateParticipantAddressesAllowedForProviderType(unsigned providerType) const;
    void requestValidateAddresses(const QStringList& addresses,
                                  const std::shared_ptr<KXAddressValidationWatcher>& watcher, unsigned providerType);

    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXAddressValidationWatcher>& watcher) override;
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXAddressValidationWatcher>& watcher,
                                              const Error& error) override;

private:
    QStringList m_addresses;
    unsigned m_providerType = 0;
    QStringList m_encodedAddresses;
    std::shared_ptr<VQX3ConfigFactory> m_configFactory;
    std::weak_ptr<VQX3QIBMessagingManager> m_messagingManager;
    std::shared_ptr<KXAddressValidationWatcher> m_dataRetrieval;
    CompletionHandler m_completionHandler;
};
