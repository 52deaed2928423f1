#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class VQX3ConfigFactory;
class VQX3Contact;
class VQX3QIBMessagingManager;

// Runs address validations for every provider type over a batch of contacts or
// addresses and collects the results: per contact they are stored in the contact,
// for addresses they are handed over as a table from provider type to the valid
// addresses. Every run keeps its own validators until it ends; all on the main thread.
class VQX3QIBAddressesValidatorManager : public std::enable_shared_from_this<VQX3QIBAddressesValidatorManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBAddressesValidatorManager");
    using Result = QHash<unsigned, QStringList>;
    using ResultCompletion = std::function<void(const Result&)>;

    // Where the validators find the messaging manager and the local preferences.
    VQX3QIBAddressesValidatorManager(std::function<std::shared_ptr<VQX3QIBMessagingManager>()> messagingManager,
                                     std::function<std::shared_ptr<VQX3ConfigFactory>()> configFactory);

    void validateContacts(const QList<std::shared_ptr<VQX3Contact>>& contacts, std::function<void()> completionHandler);
    void validateContact(const std::shared_ptr<VQX3Contact>& contact, ResultCompletion completion);
    void validateAddress(const QString& address, ResultCompletion completion);
    void validateAddresses(const QStringList& addresses, ResultCompletion completion);

    // Runs under way.
    int runningValidations() const { return m_runs; }

private:
    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const;
    std::shared_ptr<VQX3ConfigFactory> configFactory() const;

    std::function<std::shared_ptr<VQX3QIBMessagingManager>()> m_messagingManager;
    std::function<std::shared_ptr<VQX3ConfigFactory>()> m_configFactory;
    int m_runs = 0;
};
