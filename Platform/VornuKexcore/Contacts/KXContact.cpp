/*
 * Wraps one contact's data in a shared object that tells what may be changed, hands out the
 * picture and follows the contact's presence. The data is an immutable snapshot that replaceData
 * swaps as a whole. Presence comes from the SIP agent of the service's user if there is one,
 * otherwise from the simulated presence server; both paths keep their subscription in
 * m_presenceSubscription and end in deliverPresence. Delegate and service are held weakly, so
 * neither is kept alive by a contact.
 */
#include "KXContact.h"

#include "KXContactService.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"

#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Internal/KXCallBackend.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Presence/KXPidf.h"

// Contacts must be owned by a shared_ptr from the start, because the presence and delegate code
// calls shared_from_this() and weak_from_this().
std::shared_ptr<KXContact> KXContact::create(KXContactData data, std::weak_ptr<KXContactService> service) {
    return std::shared_ptr<KXContact>(new KXContact(std::move(data), std::move(service)));
}

KXContact::KXContact(KXContactData data, std::weak_ptr<KXContactService> service)
    : m_data(std::make_shared<const KXContactData>(std::move(data))), m_service(std::move(service)) {}

bool KXContact::isListContact() const {
    // A directory result is not the user's to change until it is added to the list.
    return !m_data->contactSources.isEmpty() && !m_data->contactId.startsWith(QLatin1String("directory-"));
}

// With a source set, "local-3" may be changed, "desktop-3" is a list contact but denied, and
// "directory-3" is denied as no list contact.
std::shared_ptr<KXCapability> KXContact::updateCapability() const {
    // The desktop's address book is read, never written.
    return KXCapability::when(isListContact() && !m_data->contactId.startsWith(QLatin1String("desktop-")),
                              KXCapabilityDenialReason::NotSupported);
}

// The first source decides: a contact with Enterprise before Local reports LDAP.
KXProviderSourceType KXContact::fieldSource() const {
    if (m_data->contactSources.isEmpty()) {
        return KXProviderSourceType::Other;
    }
    switch (m_data->contactSources.first()) {
    case KXContactSourceType::Local:
        return KXProviderSourceType::Local;
    case KXContactSourceType::Enterprise:
        return KXProviderSourceType::LDAP;
    default:
        return KXProviderSourceType::Other;
    }
}

// The condition must stay the same as in updateCapability; the denial reason alone differs.
std::shared_ptr<KXCapability> KXContact::fieldWriteCapability() const {
    // Denied as the read-only fields of directory data are (the numbers and addresses).
    return KXCapability::when(isListContact() && !m_data->contactId.startsWith(QLatin1String("desktop-")),
                              KXCapabilityDenialReason::InsufficientPermission);
}

std::shared_ptr<KXCapability> KXContact::deleteCapability() const { return updateCapability(); }

void KXContact::retrievePictureWithCompletionHandler(PictureHandler handler) {
    if (!handler) {
        return;
    }
    // The picture its source delivered with the contact; a contact that has none (or
    // whose source said it has one but gave no data) answers with an error.
    const QByteArray picture = m_data->picture;
    // The bytes are captured now, so a replaceData before the handler runs does not change the
    // answer.
    dispatchMain([handler = std::move(handler), picture] {
        if (!picture.isEmpty()) {
            handler(picture, std::nullopt);
        } else {
            handler({}, KXMakeError(KXErrorNotSupported));
        }
    });
}

// The delegate is told directly, before this returns, unlike the presence announcements, which are
// posted.
void KXContact::replaceData(KXContactData data) {
    m_data = std::make_shared<const KXContactData>(std::move(data));
    if (auto delegate = m_delegate.lock()) {
        delegate->contactUpdated(shared_from_this());
    }
}

namespace {

// The casts carry the states over by number, so the simulated values must match those of
// KXPresenceState.
KXPresencePtr contactPresenceFrom(const SimulatedPresence& p) {
    auto presence = std::make_shared<KXPresence>();
    presence->setManualState(KXPresenceState(p.manualState));
    presence->setOverallState(KXPresenceState(p.overallState));
    presence->setCalendarState(KXPresenceState(p.calendarState));
    presence->setCalendarEndDate(p.calendarEndDate);
    presence->setNote(p.note);
    presence->setLocationMode(p.locationMode);
    return presence;
}

// The SIP agent that carries the presence of the contacts of the service's user, if any.
std::shared_ptr<KXCallBackend> presenceAgentOf(const std::weak_ptr<KXContactService>& service) {
    // Also null when the service is already gone; the contact is then treated as one of the
    // simulated server.
    const auto strong = service.lock();
    return strong ? KXCallBackend::presenceBackendOfUser(strong->userAddress()) : nullptr;
}

// Hears the server's presence changes of one address for one contact.
class KXContactPresenceListener : public SimulatedPresenceListener {
public:
    KXContactPresenceListener(QString address, std::weak_ptr<KXContact> contact)
        : m_address(std::move(address)), m_contact(std::move(contact)) {}
    void contactPresenceChanged(const QString& user, const SimulatedPresence& presence) override {
        // Changes of other users are skipped; case is ignored, so the same address in capitals
        // still matches.
        if (user.compare(m_address, Qt::CaseInsensitive) != 0) {
            return;
        }
        auto reported = contactPresenceFrom(presence);
        std::weak_ptr<KXContact> weak = m_contact;
        dispatchMain([weak, reported] {
            if (auto contact = weak.lock()) {
                contact->deliverPresence(reported);
            }
        });
    }

private:
    QString m_address;
    std::weak_ptr<KXContact> m_contact;
};

} // namespace

void KXContact::deliverPresence(const KXPresencePtr& presence) {
    // A report posted before a stop can arrive after it and is dropped here.
    if (!m_presenceSubscription) {
        return;
    }
    // Stored before the delegate is told, so that a delegate reading the contact's presence sees
    // the new one.
    m_presence = presence;
    if (auto delegate = m_delegate.lock()) {
        delegate->contactDidUpdatePresence(shared_from_this(), presence);
    }
}

// The delegate is looked up when the posted call runs, so one set or removed in between is
// respected. A contact destroyed by then announces nothing.
void KXContact::announceSubscription(bool started) {
    std::weak_ptr<KXContact> weak = weak_from_this();
    dispatchMain([weak, started] {
        const auto self = weak.lock();
        const auto delegate = self ? self->delegate() : nullptr;
        if (!delegate) {
            return;
        }
        if (started) {
            delegate->contactDidStartPresence(self);
        } else {
            delegate->contactDidStopPresence(self);
        }
    });
}

// The behavior argument is ignored. Starting again while subscribed makes no second subscription
// and completes without an error.
void KXContact::startPresenceWithAccessControlBehavior(
    int, std::function<void(const std::optional<Error>&)> completionHandler) {
    const QString address = uniqueAddressForMatching();
    std::optional<Error> error;
    if (address.isEmpty()) {
        error = Error(KXErrorDomain, 200, QStringLiteral("The contact has no presence address"));
    } else if (auto agent = presenceAgentOf(m_service); agent && !m_presenceSubscription) {
        // A contact of a user of a real SIP server: watched through the server's presence agent.
        std::weak_ptr<KXContact> weak = weak_from_this();
        // The contact keeps the watch, so the callback holds the contact weakly rather than
        // keeping it alive. A document that does not parse is ignored and the last presence
        // stands.
        auto watch = agent->watchPresence(address, [weak](const QByteArray& document) {
            const auto contact = weak.lock();
            const auto told = KXPidf::parse(document);
            if (!contact || !told) {
                return;
            }
            auto presence = std::make_shared<KXPresence>();
            // The parsed document has a single state, which serves as both the manual and the
            // overall one.
            presence->setManualState(told->state);
            presence->setOverallState(told->state);
            presence->setNote(told->note);
            contact->deliverPresence(presence);
        });
        if (!watch) {
            error = Error(KXErrorDomain, KXErrorNotSupported, QStringLiteral("The server carries no presence"));
        } else {
            m_presenceSubscription = watch;
            m_presenceAddress = address;
            announceSubscription(true);
        }
    } else if (!m_presenceSubscription) {
        auto& server = SimulatedDeployment::shared().store<SimulatedPresenceServer>();
        auto listener = std::make_shared<KXContactPresenceListener>(address, weak_from_this());
        if (const QString refused = server.subscribeToContact(address, listener); !refused.isEmpty()) {
            error = Error(KXErrorDomain, KXErrorFailed, refused);
        } else {
            // Stored as the base type because stopPresenceWithCompletionHandler casts the raw
            // pointer back to exactly SimulatedPresenceListener.
            m_presenceSubscription = std::static_pointer_cast<SimulatedPresenceListener>(listener);
            m_presenceAddress = address;
            announceSubscription(true);
            // Sends the presence already known through the listener, so that the delegate need not
            // wait for the next change. It is posted after the start announcement and before the
            // completion handler.
            if (server.hasPresence(address)) {
                listener->contactPresenceChanged(address, server.presenceOf(address));
            }
        }
    }
    dispatchMain([error, handler = std::move(completionHandler)] {
        if (handler) {
            handler(error);
        }
    });
}

// Stopping a contact that is not subscribed completes without an error.
void KXContact::stopPresenceWithCompletionHandler(std::function<void(const std::optional<Error>&)> completionHandler) {
    std::optional<Error> error;
    if (m_presenceSubscription && presenceAgentOf(m_service)) {
        // The watch ends with its handle.
        m_presenceSubscription.reset();
        m_presenceAddress.clear();
        announceSubscription(false);
    } else if (m_presenceSubscription) {
        auto& server = SimulatedDeployment::shared().store<SimulatedPresenceServer>();
        // Uses the address kept at the start, since replaceData may have changed the contact's
        // address meanwhile. If the server refuses, the subscription stays, presence goes on
        // arriving and the stop can be tried again.
        const QString refused = server.unsubscribeFromContact(
            m_presenceAddress, static_cast<SimulatedPresenceListener*>(m_presenceSubscription.get()));
        if (!refused.isEmpty()) {
            error = Error(KXErrorDomain, KXErrorFailed, refused);
        } else {
            m_presenceSubscription.reset();
            m_presenceAddress.clear();
            announceSubscription(false);
        }
    }
    dispatchMain([error, handler = std::move(completionHandler)] {
        if (handler) {
            handler(error);
        }
    });
}
