/*
 * Fans a validation out into one validator per provider type, and per contact for batches, and
 * reports once when the last has answered. Each call creates a shared Run that owns its validators
 * and counts open answers. The validators' handlers store their result and leave the run; the last
 * one out schedules the finish, which frees the validators, lowers the running count and calls the
 * caller's completion. Runs share nothing but that count, so several can overlap.
 */
#include "VQX3QIBAddressesValidatorManager.h"

#include "VQX3QIBAddressValidator.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

namespace {
// One run: its validators and the answers still awaited. When the last answer came,
// the finish runs on a later turn of the main loop.
struct Run {
    // Keeps the validators alive while they wait: they register with their watchers through weak
    // pointers.
    QList<std::shared_ptr<VQX3QIBAddressValidator>> validators;
    int pending = 0;
    std::function<void()> finish;
    // Set after the last validator was asked. Without it, a validator answering inside its own
    // request would bring pending from 1 to 0 and finish the run while others are still to be
    // created.
    bool started = false;

    void enter() { ++pending; }
    void leave() {
        --pending;
        notifyIfDone();
    }
    void notifyIfDone() {
        if (started && pending == 0 && finish) {
            // The finish captures the run that stores it. Moving it out breaks that ownership
            // cycle and keeps it from being scheduled twice. Running it later also means a
            // validator is not destroyed while still inside its own completion.
            auto done = std::move(finish);
            finish = nullptr;
            dispatchMain(std::move(done));
        }
    }
};
} // namespace

VQX3QIBAddressesValidatorManager::VQX3QIBAddressesValidatorManager(
    std::function<std::shared_ptr<VQX3QIBMessagingManager>()> messagingManager,
    std::function<std::shared_ptr<VQX3ConfigFactory>()> configFactory)
    : m_messagingManager(std::move(messagingManager)), m_configFactory(std::move(configFactory)) {}

std::shared_ptr<VQX3QIBMessagingManager> VQX3QIBAddressesValidatorManager::messagingManager() const {
    // Asked anew for each run, so a manager that is replaced is picked up by the next run; an
    // empty function yields null.
    return m_messagingManager ? m_messagingManager() : nullptr;
}

std::shared_ptr<VQX3ConfigFactory> VQX3QIBAddressesValidatorManager::configFactory() const {
    return m_configFactory ? m_configFactory() : nullptr;
}

void VQX3QIBAddressesValidatorManager::validateContacts(const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                                        std::function<void()> completionHandler) {
    VQX3Log::debug(
        QStringLiteral("[%@] Starting validation of messaging addresses for: %ld contacts. { Called from: %@ }"),
        ClassName, qint64(contacts.size()), ClassName);
    // Everything runs on the main thread: the contacts, the messaging manager and the
    // service are only ever touched there.
    auto run = std::make_shared<Run>();
    const auto manager = messagingManager();
    const auto factory = configFactory();
    // Copied for the closing log line, since the list is a reference that may be gone by then;
    // null contacts are counted too.
    const qint64 count = contacts.size();
    const std::weak_ptr<VQX3QIBAddressesValidatorManager> weak = weak_from_this();
    ++m_runs;
    run->finish = [weak, run, count, completionHandler = std::move(completionHandler)] {
        VQX3Log::debug(
            QStringLiteral("[%@] Finish validation of messaging addresses for: %ld contacts. { Called from: %@ }"),
            ClassName, count, ClassName);
        run->validators.clear();
        // The manager may be gone before the answers arrive; the caller's completion is still
        // called.
        if (auto self = weak.lock()) {
            --self->m_runs;
        }
        if (completionHandler) {
            completionHandler();
        }
    };
    for (const auto& contact : contacts) {
        if (!contact) {
            continue;
        }
        for (unsigned type : VQX3QIBMessagingManager::allProviderTypesSortedByPriority()) {
            const QStringList addresses = contact->allMessagingAddresses();
            if (type == unsigned(VQX3MessagingProviderType::Cloud)) {
                // The cloud service reaches every messaging address of a contact.
                contact->setValidMessagingAddresses(addresses, type);
                continue;
            }
            auto validator = VQX3QIBAddressValidator::create(addresses, type, factory, manager);
            run->validators.append(validator);
            // Must come before the request, because the validator may answer, and so leave, before
            // the request returns.
            run->enter();
            validator->requestFullValidationWithCompletionHandler([run, contact, type](const QStringList& valid) {
                contact->setValidMessagingAddresses(valid, type);
                run->leave();
            });
        }
    }
    run->started = true;
    // Covers runs with nothing left to wait for. Two validators that answer at once move pending
    // 1, 0, 1, 0 with started still false, so the finish is scheduled here; an empty contact list
    // gets here with 0 as well. If one answer is open, its leave() schedules the finish.
    run->notifyIfDone();
}

void VQX3QIBAddressesValidatorManager::validateContact(const std::shared_ptr<VQX3Contact>& contact,
                                                       ResultCompletion completion) {
    // The results go to the completion and are not stored in the contact. A null contact gives an
    // empty list for each provider type.
    validateAddresses(contact ? contact->allMessagingAddresses() : QStringList(), std::move(completion));
}

void VQX3QIBAddressesValidatorManager::validateAddress(const QString& address, ResultCompletion completion) {
    validateAddresses(QStringList{address}, std::move(completion));
}

void VQX3QIBAddressesValidatorManager::validateAddresses(const QStringList& addresses, ResultCompletion completion) {
    VQX3Log::debug(QStringLiteral("[%@] Starting validation of messaging addresses : %@. { Called from: %@ }"),
                   ClassName, VQX3QIBAddressValidator::confidentialAddressesForAddresses(addresses).join(", "),
                   ClassName);
    // Without a receiver the results would be lost, so no run is started.
    if (!completion) {
        return;
    }
    auto run = std::make_shared<Run>();
    auto result = std::make_shared<Result>();
    const auto manager = messagingManager();
    const auto factory = configFactory();
    const std::weak_ptr<VQX3QIBAddressesValidatorManager> weak = weak_from_this();
    ++m_runs;
    run->finish = [weak, run, result, completion = std::move(completion)] {
        VQX3Log::debug(QStringLiteral("[%@] Finish validation of messaging addresses. { Called from: %@ }"), ClassName,
                       ClassName);
        run->validators.clear();
        if (auto self = weak.lock()) {
            --self->m_runs;
        }
        completion(*result);
    };
    for (unsigned type : VQX3QIBMessagingManager::allProviderTypesSortedByPriority()) {
        // Unlike in validateContacts, the cloud type gets a validator too, so its addresses may go
        // through the remote check.
        auto validator = VQX3QIBAddressValidator::create(addresses, type, factory, manager);
        run->validators.append(validator);
        run->enter();
        validator->requestFullValidationWithCompletionHandler([run, result, type](const QStringList& valid) {
            // Keyed by provider type, so the order in which the answers arrive does not matter.
            result->insert(type, valid);
            run->leave();
        });
    }
    run->started = true;
    run->notifyIfDone();
}
