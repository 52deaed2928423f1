// Messaging with the people gathered in the staging area.
#include "VQX3StagingAreaViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Sources/Toolkit/VQX3HoverButton.h"

using namespace VQX3StagingAreaMessaging;

void VQX3StagingAreaViewController::setupMessaging() {
    // Without any messaging provider configured the chat button takes no room; this is
    // decided once, when the strip is made.
    m_chatButtonCollapsed = !VQX3MainWindowHosts::contactsAndDevices().anyMessagingProviderEnabled();
    m_chatButton->setVisible(!m_chatButtonCollapsed);
    connect(m_chatButton, &QAbstractButton::clicked, this, [this] { chatCallButtonClicked(); });
    // Worded when it shows, from the explanation the last check left.
    const QPointer<VQX3StagingAreaViewController> weak(this);
    m_chatButton->setCustomTooltipMessageBlock(
        [weak] { return weak ? chatButtonTooltip(weak->m_startMessagingConversationError) : QString(); });

    const QPointer<VQX3StagingAreaViewController> guard(this);
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name : {VQX3ConfigDidChangeQIBAddressValidationNotification,
                                VQX3MessagingServiceDidChangeRoutableDomainsNotification}) {
        m_observers.push_back(center.addObserver(name, [guard, name](const Notification&) {
            if (!guard) {
                return;
            }
            VQX3Log::debug("[%@] Called method: %@", ClassName,
                           name == VQX3ConfigDidChangeQIBAddressValidationNotification
                               ? QStringLiteral("didChangeMessagingValidationConfig:")
                               : QStringLiteral("didChangeMessagingRoutableDomains:"));
            guard->clearValidQIBAddresses();
            guard->validateQIBAddresses();
            guard->updateChatButtonState();
        }));
    }
    m_observers.push_back(
        center.addObserver(VQX3MessagingManagerDidChangeProviderAvailability,
                           guardedObserver(guard, &VQX3StagingAreaViewController::updateChatButtonState)));
}

void VQX3StagingAreaViewController::validateContact(const VQX3StagedContactPtr& entry) {
    if (!entry) {
        return;
    }
    // One request per entry at a time (an address freed and reused is another entry).
    const auto pending = m_validationsUnderWay.constFind(entry.get());
    if (pending != m_validationsUnderWay.cend() && pending->lock() == entry) {
        return;
    }
    m_validationsUnderWay.insert(entry.get(), entry);
    const QPointer<VQX3StagingAreaViewController> guard(this);
    const std::weak_ptr<VQX3StagedContactModel> weakEntry = entry;
    auto completion = [guard, weakEntry, key = entry.get()](const ValidationResult& result) {
        if (!guard) {
            return;
        }
        auto staged = weakEntry.lock();
        const auto pending = guard->m_validationsUnderWay.constFind(key);
        if (pending != guard->m_validationsUnderWay.cend() && (!staged || pending->lock() == staged)) {
            guard->m_validationsUnderWay.remove(key);
        }
        if (staged) {
            applyValidationResult(*staged, result);
        }
        guard->updateChatButtonState();
    };
    if (entry->contact()) {
        hooks().validateContact(entry->contact(), std::move(completion));
    } else if (!entry->number().isEmpty()) {
        hooks().validateAddress(entry->number(), std::move(completion));
    } else {
        m_validationsUnderWay.remove(entry.get());
    }
}

void VQX3StagingAreaViewController::validateQIBAddresses() {
    const auto staged = m_stagedContacts;
    for (const auto& entry : staged) {
        if (!entry->messagingAddressValidationResult()) {
            validateContact(entry);
        }
    }
}

void VQX3StagingAreaViewController::clearValidQIBAddresses() {
    for (const auto& entry : m_stagedContacts) {
        entry->setMessagingAddressValidationResult(std::nullopt);
        entry->removeAllAddresses();
    }
    // Answers still on their way belong to the old settings.
    m_validationsUnderWay.clear();
}

ValidMessagingInfo VQX3StagingAreaViewController::validMessagingInfo() {
    const ValidMessagingInfo info = VQX3StagingAreaMessaging::validMessagingInfo(
        m_stagedContacts, hooks().prioritizedAvailableProviderTypes(),
        [](unsigned providerType) { return hooks().participantLimit(providerType); });
    m_startMessagingConversationError = info.error;
    return info;
}

void VQX3StagingAreaViewController::updateChatButtonState() {
    m_chatButton->setEnabled(!validMessagingInfo().validContacts.isEmpty());
    m_chatButton->setAccessibleDescription(chatButtonTooltip(m_startMessagingConversationError));
}

QStringList VQX3StagingAreaViewController::invalidStagedContactNames() const {
    return invalidNames(m_startMessagingConversationError);
}

void VQX3StagingAreaViewController::chatCallButtonClicked() {
    const QStringList names = invalidStagedContactNames();
    if (names.isEmpty()) {
        startChat();
        return;
    }
    const QPointer<VQX3StagingAreaViewController> guard(this);
    m_session->alertHandler().showStagingViewAlertWithTitle(
        QString(),
        VQX3LocalizedString("VQX3StagingAreaAlertInvalidMessagingAddresses",
                            "The following selected contacts do not have a valid messaging address:"),
        VQX3LocalizedString("VQX3StagingAreaAlertProceedConversation",
                            "The conversation will proceed without these contacts."),
        names.join(QLatin1Char('\n')), VQX3AlertHandler::ButtonHandler([guard](qint64 button) {
            if (guard && button == 0) {
                guard->startChat();
            }
        }));
}

void VQX3StagingAreaViewController::startChat() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("startChat"), ClassName);
    const ValidMessagingInfo info = validMessagingInfo();
    if (!info.providerType) {
        VQX3Log::error("[%@] Attempting to start chat while provider is not found", ClassName);
        return;
    }
    QList<VQX3ContactPtr> contacts;
    QStringList addresses;
    for (const auto& entry : info.validContacts) {
        if (entry->contact()) {
            contacts << entry->contact();
        }
        if (!entry->messagingAddress().isEmpty()) {
            addresses << entry->messagingAddress();
        }
    }
    const std::optional<unsigned> limit = hooks().participantLimit(*info.providerType);
    if (limit && *limit < unsigned(addresses.size())) {
        VQX3Log::error("[%@] Can't start messaging conversation with '%lu' addresses, because it's not allowed for "
                       "'%lu' provider.. { Called from: %@ }",
                       ClassName, qulonglong(addresses.size()), qulonglong(*info.providerType), ClassName);
        m_session->alertHandler().showAlertWithTitle(
            VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
            VQX3LocalizedString("VQX3ErrorFailed", "The operation failed."));
        // The gathered people stay for another try.
        return;
    }
    hooks().startMessagingForProviderType(*info.providerType, addresses, contacts, true);
    clearStagingArea();
}
