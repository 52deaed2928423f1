// The messaging manager's answers to the state of the providers' connections: the
// error center's entries for them, and the lists refreshed when contacts arrive.

#include "VQX3QIBMessagingManager.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3MessagingTypeConverter.h"

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"

namespace {
// Maps the SDK's provider number to the application's own type, which the error entries and the
// credential service names are keyed by.
unsigned applicationType(int kxType) {
    return VQX3MessagingTypeConverter::defaultConverter().providerTypeForKXMessagingProviderType(unsigned(kxType));
}

// The SDK's code for a rejected sign-in, and for credentials it still waits for.
constexpr qint64 AuthenticationFailureCode = 7;
constexpr qint64 CredentialsMissingCode = 100;
} // namespace

// Tells the three delegates in turn. They are held weakly, so one that no longer exists is
// skipped. The search delegate gets a different call from the other two,
// didUpdateConversationData, while didUpdateConversation is what it gets when the list of results
// itself changes.
void VQX3QIBMessagingManager::updateConversationsData() {
    if (auto delegate = m_conversationDelegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (auto delegate = m_searchDelegate.lock()) {
        delegate->didUpdateConversationData();
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->didUpdateConversation();
    }
}

void VQX3QIBMessagingManager::contactsManagerDidFinishContactsLoading() {
    // A copy: renaming may reach observers that change the registry.
    const auto conversations = m_conversations.values();
    for (const auto& conversation : conversations) {
        conversation->updateConversationName();
    }
}

void VQX3QIBMessagingManager::observeContactsLoading() {
    // The handler holds the manager weakly, so the registration does not keep it alive. This needs
    // a manager already owned by a shared pointer: called from the constructor, weak_from_this
    // would be empty and the handler would do nothing.
    m_contactsLoadedToken = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactsManagerDidFinishContactsLoading, [weak = weak_from_this()](const Notification&) {
            if (auto self = weak.lock()) {
                self->contactsManagerDidFinishContactsLoading();
            }
        });
}

// Undoes what messagingServiceProviderDidFailWithError may have entered for the provider. A
// failure leaves either a certificate entry or a general one, and since it is not known here
// which, both are removed.
void VQX3QIBMessagingManager::providerBecameAvailable(int kxType) {
    VQX3Log::debug(QStringLiteral("[%@] Messaging service with provider:%lu became available. { Called from: %@ }"),
                   ClassName, qulonglong(kxType), QStringLiteral("messagingService:providerAvailable:"));
    const unsigned type = applicationType(kxType);
    VQX3ErrorCenter::removeCertificateErrorNotification(certificateErrorSourceForMessagingProvide(type));
    errorCenter().removeNotification(errorNotificationTypeForProviderType(type));
}

// Turns a provider's failure into at most one entry in the error center. The cases that need no
// entry are sorted out one after the other, and what is left at the end becomes the general entry
// for the provider type.
void VQX3QIBMessagingManager::messagingServiceProviderDidFailWithError(const Service&, int providerType,
                                                                       const Error& error) {
    VQX3Log::warn(QStringLiteral("[%@] messagingService:didFailWithError:%@. { Called from: %@ }"), ClassName,
                  error.description(), QStringLiteral("messagingService:provider:didFailWithError:"));
    VQX3Log::warn(QStringLiteral("[%@] Messaging service with provider:%lu didFailWithError:%@. { Called from: %@ }"),
                  ClassName, qulonglong(providerType), error.description(),
                  QStringLiteral("messagingService:provider:didFailWithError:"));
    const unsigned type = applicationType(providerType);
    const QString serviceName = credentialServiceNameForProviderType(type);
    // Stays null when the type has no service name, or when the client or its mediator is absent.
    // The check for a pending prompt then fails and the error goes on to the error center.
    std::shared_ptr<VQXLCredentialCache> cache;
    if (!serviceName.isEmpty()) {
        const auto library = client();
        const auto mediator = library ? library->credentialMediator() : nullptr;
        cache = mediator ? mediator->credentialCacheForService(serviceName) : nullptr;
    }
    // A rejected sign-in adds no entry here and leaves existing ones untouched.
    if (error.code() == AuthenticationFailureCode) {
        return;
    }
    // All four conditions must hold. Code 100 with a pending request and no account yet is passed
    // over, while the same code with an account already in the cache goes on and is entered below.
    if (error.code() == CredentialsMissingCode && cache && cache->hasPendingRequests() && cache->account().isEmpty()) {
        // A credential prompt is under way; its answer reconnects.
        return;
    }
    auto& center = errorCenter();
    const qint64 notificationType = errorNotificationTypeForProviderType(type);
    // When the error is taken as a certificate error, the general entry is removed, so that one
    // provider does not show two entries for the same trouble.
    if (VQX3ErrorCenter::addCertificateErrorNotification(certificateErrorSourceForMessagingProvide(type), error)) {
        center.removeNotification(notificationType);
        return;
    }
    // Without a cloud account on this machine a failing Cloud provider is no news to the user. The
    // check stands after the certificate one, so a certificate error is still entered for Cloud.
    if (type == unsigned(VQX3MessagingProviderType::Cloud) && !environment().cloudAccountExists()) {
        return;
    }
    center.addNotification(notificationType, QVariant::fromValue(error));
}

// The service-wide failure, the new limits and the new participant matches are only
// logged: the providers' own callbacks carry what the user sees, and the limits and
// matches are read afresh when next needed.
void VQX3QIBMessagingManager::messagingServiceDidFailWithError(const Service&, const Error& error) {
    VQX3Log::debug(QStringLiteral("[%@] Messaging service didFailWithError:%@. { Called from: %@ }"), ClassName,
                   error.description(), QStringLiteral("messagingService:didFailWithError:"));
}

void VQX3QIBMessagingManager::messagingServiceDidChangeMessagingLimits(const Service&, int providerType) {
    VQX3Log::debug(QStringLiteral("[%@] Messaging service with provider:%lu did change messaging limits. { Called "
                                  "from: %@ }"),
                   ClassName, qulonglong(providerType), QStringLiteral("messagingService:didChangeMessagingLimits:"));
}

void VQX3QIBMessagingManager::messagingServiceParticipantMatchedContactsChanged(const Service&) {
    VQX3Log::debug(QStringLiteral("[%@] Messaging service participant matched contacts changed. { Called from: %@ }"),
                   ClassName, QStringLiteral("messagingServiceParticipantMatchedContactsChanged:"));
}

// The change for the service as a whole is only logged. The callback for a single provider, below,
// is the one that tells observers.
void VQX3QIBMessagingManager::messagingServiceDidChangeCapabilities(const Service&) {
    VQX3Log::debug(QStringLiteral("[%@] Messaging service did change capabilities. { Called from: %@ }"), ClassName,
                   QStringLiteral("messagingServiceDidChangeCapabilities:"));
}

// Hands on the provider number as the SDK gave it, without the conversion that the error entries
// need.
void VQX3QIBMessagingManager::messagingServiceProviderDidChangeCapabilities(const Service&, int providerType) {
    postProviderChange(DidChangeCapabilitiesNotification, providerType);
}
