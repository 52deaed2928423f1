/*
 * Works out who the signed-in user is by asking a list of sources one after another and keeps the
 * answer as one record. Each source is asked through the contact service, the search provider or
 * the local address book, and its answer becomes a record or an error; an error moves the lookup
 * on to the next source. A refresh stores the record it finds unless the one held has a better
 * source, and observers hear of it only when the content differs. Answers reach the provider
 * through weak pointers, so the lookups work only while a shared_ptr owns it.
 */
#include "VQX3UserDetailsProvider.h"

#include "VQX3Contact.h"
#include "VQX3ContactsManager.h"
#include "VQX3QuickContactSearchProvider.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/PhoneNumbers/PhoneNumbers.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QSet>

namespace {

QString sourceText(VQX3UserDetailsSource source) {
    return VQX3UserDetails::stringWithUserDetailsSource(unsigned(source));
}

// A source not in the list (None) ranks after every listed one.
qsizetype rank(VQX3UserDetailsSource source) {
    // The position in the list is the priority and a smaller rank is better: the first source
    // ranks 0, the last 5, and an unlisted one gets the list's size, 6.
    const qsizetype index = VQX3UserDetailsProvider::supportedSources().indexOf(unsigned(source));
    return index < 0 ? VQX3UserDetailsProvider::supportedSources().size() : index;
}

} // namespace

// With no service and no names to look up, each supported source fails at once, so a refresh
// leaves the empty record in place.
VQX3UserDetailsProvider::VQX3UserDetailsProvider() : m_userDetails(std::make_shared<VQX3UserDetails>()) {}

VQX3UserDetailsProvider::VQX3UserDetailsProvider(std::shared_ptr<KXContactService> service,
                                                 QString configurationEmailAddress, QString ssoUsername,
                                                 QString sipUsername, unsigned displayOrder,
                                                 std::function<QString()> numberRegion)
    : m_service(std::move(service)), m_configurationEmailAddress(std::move(configurationEmailAddress)),
      m_ssoUsername(std::move(ssoUsername)), m_sipUsername(std::move(sipUsername)), m_displayOrder(displayOrder),
      m_numberRegion(std::move(numberRegion)), m_userDetails(std::make_shared<VQX3UserDetails>()) {
    // The search provider exists only together with a service, so the later checks of
    // m_searchProvider cover a missing service too.
    if (m_service) {
        m_searchProvider = VQX3QuickContactSearchProvider::create(m_service);
    }
}

VQX3UserDetailsProvider::~VQX3UserDetailsProvider() = default;

const QList<unsigned>& VQX3UserDetailsProvider::supportedSources() {
    static const QList<unsigned> sources{0, 1, 2, 3, 4, 5};
    return sources;
}

QString VQX3UserDetailsProvider::displayName() const {
    const QString name = m_userDetails->displayName();
    return name.isEmpty() ? VQX3ContactNameOrder::displayNameWithFirsName(m_userDetails->firstName(),
                                                                          m_userDetails->lastName(), m_displayOrder)
                          : name;
}

void VQX3UserDetailsProvider::setUserDetails(const VQX3UserDetailsPtr& details) {
    // Refusing null keeps m_userDetails set at all times; displayName() and refresh() read it
    // without a check.
    if (!details) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("setUserDetails"), QStringLiteral("userDetails"));
        return;
    }
    // The old record is held for the comparison and the log line. The new one is stored before the
    // post, so an observer that calls userDetails() from its handler already reads the new one.
    const VQX3UserDetailsPtr old = m_userDetails;
    m_userDetails = details;
    // The records themselves are compared, not the pointers: a refresh that finds equal details in
    // a new object posts nothing.
    if (!(*old == *details)) {
        VQX3Log::info(QStringLiteral("[%@] User details did change from: %@ to: %@"), ClassName, old->description(),
                      details->description());
        NotificationCenter::defaultCenter().post(VQX3UserDetailsDidChangeNotification,
                                                 QVariant::fromValue(weak_from_this().lock()));
    }
}

void VQX3UserDetailsProvider::refresh() {
    VQX3Log::debug(QStringLiteral("[%@] Refreshing"), ClassName);
    const std::weak_ptr<VQX3UserDetailsProvider> weak = weak_from_this();
    // Each refresh hands over its own copy of the list, because the lookup removes entries from it
    // and supportedSources() returns one list shared by all callers.
    retrieveUserDetailsWithFromSources(
        std::make_shared<QList<unsigned>>(supportedSources()),
        [weak](const VQX3UserDetailsPtr& details, const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // No record here means that the whole list was tried in vain; the record held stays as
            // it is.
            if (!details) {
                VQX3Log::error(QStringLiteral("[%@] Refresh failed with error: '%@'"), ClassName,
                               error ? error->description() : QString());
                return;
            }
            // The comparison uses the record held when the answer arrives, not the one held when
            // the refresh began. With ranks 1 held and 3 found, 1 < 3 keeps the old record; equal
            // ranks let the same source update its own data, and an empty record (rank 6) gives
            // way to any listed source.
            if (rank(self->m_userDetails->source()) < rank(details->source())) {
                VQX3Log::warn(QStringLiteral("[%@] Existing user details has higher priority!"), ClassName);
                return;
            }
            self->setUserDetails(details);
        });
}

void VQX3UserDetailsProvider::clear() {
    VQX3Log::debug(QStringLiteral("[%@] Clearing"), ClassName);
    // Going through setUserDetails tells the observers. The source becomes None again, so the next
    // refresh accepts a record even from a source worse than the one before.
    setUserDetails(std::make_shared<VQX3UserDetails>());
}

// Calls itself with a shorter list after each failure until a source gives a record or the list is
// empty. The caller shares the list and sees it shrink, so it must not pass one it still needs.
void VQX3UserDetailsProvider::retrieveUserDetailsWithFromSources(std::shared_ptr<QList<unsigned>> sources,
                                                                 Completion completionHandler) {
    if (!completionHandler) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("retrieveUserDetailsWithFromSources"),
                                  QStringLiteral("completionHandler"));
        return;
    }
    if (!sources) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("retrieveUserDetailsWithFromSources"),
                                  QStringLiteral("sources"));
        return;
    }
    // The end of the recursion: the caller gets this one general error, while the error of each
    // single source only goes to the log.
    if (sources->isEmpty()) {
        completionHandler(nullptr, KXMakeError(KXErrorContactNotFound));
        return;
    }
    // One source at a time; a failure moves on to the next.
    const std::weak_ptr<VQX3UserDetailsProvider> weak = weak_from_this();
    retrieveUserDetailsFromSource(
        sources->first(),
        [weak, sources, completionHandler](const VQX3UserDetailsPtr& details, const std::optional<Error>& error) {
            if (details) {
                completionHandler(details, std::nullopt);
                return;
            }
            // If the provider is gone the lookup ends without calling the handler.
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            Q_UNUSED(error);
            // The failed source leaves the list before the next call, or it would be asked again
            // without end. From {0, 1, 2}, a failure of 0 leaves {1, 2}; if 1 then answers, the
            // list stays at {1, 2}.
            sources->removeFirst();
            self->retrieveUserDetailsWithFromSources(sources, completionHandler);
        });
}

// Asks a single source and answers with a record or an error. Some sources answer before this
// method returns (a missing precondition, the own card, None), others when the service calls back,
// so a caller must be ready for both.
void VQX3UserDetailsProvider::retrieveUserDetailsFromSource(unsigned sourceNumber, Completion completionHandler) {
    const auto source = VQX3UserDetailsSource(sourceNumber);
    VQX3Log::info(QStringLiteral("[%@] Retrieving user details from source: '%@'"), ClassName, sourceText(source));
    const std::weak_ptr<VQX3UserDetailsProvider> weak = weak_from_this();
    // Every outcome passes through this wrapper, which logs it and drops answers for a provider
    // that no longer exists. It is copied into the callbacks, so it outlives this call.
    Completion done = [weak, source, completionHandler](const VQX3UserDetailsPtr& details,
                                                        const std::optional<Error>& error) {
        if (!weak.lock()) {
            return; // the provider went while the source answered
        }
        if (details) {
            VQX3Log::info(QStringLiteral("[%@] Successfully retrieved user detials from source: '%@' details: %@"),
                          ClassName, sourceText(source), details->description());
        } else {
            VQX3Log::error(QStringLiteral("[%@] Failed to retrieve user details from source: '%@' error: %@"),
                           ClassName, sourceText(source), error ? error->description() : QString());
        }
        completionHandler(details, error);
    };
    // Reports that the source lacks what it needs, such as a service or a name. In a list lookup
    // this simply moves on to the next source. It refers to the local wrapper and may be called
    // only before this method returns.
    const auto invalidState = [&done] { done(nullptr, KXMakeError(KXErrorInvalidState)); };
    switch (source) {
    case VQX3UserDetailsSource::KXSDKSelfContact:
        if (!m_service) {
            invalidState();
            return;
        }
        m_service->retrieveSelfContactWithCompletionHandler(
            [done](const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error) {
                if (error || !contact) {
                    done(nullptr, error ? error : KXMakeError(KXErrorContactNotFound));
                    return;
                }
                detailsFromContact(contact, VQX3UserDetailsSource::KXSDKSelfContact, done);
            });
        return;
    case VQX3UserDetailsSource::NetworkSearchSSOUsername:
        if (!m_searchProvider || m_ssoUsername.isEmpty()) {
            invalidState();
            return;
        }
        search(m_ssoUsername, source, 1, 1, done);
        return;
    case VQX3UserDetailsSource::NetworkSearchConfigurationEmailAddress:
    case VQX3UserDetailsSource::LocalCacheSearchConfigurationEmailAddress:
        // Both e-mail sources need the same things and run the same query; they differ only in the
        // location argument, 0 for the local cache and 1 for the network.
        if (!m_searchProvider || m_configurationEmailAddress.isEmpty()) {
            invalidState();
            return;
        }
        search(m_configurationEmailAddress, source, 1,
               source == VQX3UserDetailsSource::LocalCacheSearchConfigurationEmailAddress ? 0 : 1, done);
        return;
    case VQX3UserDetailsSource::OSSelfContact: {
        const auto card = ownCard();
        if (!card) {
            done(nullptr, KXMakeError(KXErrorContactNotFound));
            return;
        }
        // The card has no ready display name, so one is built in the configured name order. The
        // e-mail field stays empty, and a card without picture data gives a null image.
        done(std::make_shared<VQX3UserDetails>(
                 source, card->firstName, card->lastName,
                 VQX3ContactNameOrder::displayNameWithFirsName(card->firstName, card->lastName, m_displayOrder),
                 QString(), QImage::fromData(card->imageData)),
             std::nullopt);
        return;
    }
    case VQX3UserDetailsSource::SearchSIPUsername:
        // Only a name long enough to be a full number is searched.
        if (!m_searchProvider || m_sipUsername.size() <= 10) {
            // The length counts every character of the name as configured: 10 characters end here,
            // 11 are searched.
            invalidState();
            return;
        }
        search(m_sipUsername, source, 0, 2, done);
        return;
    case VQX3UserDetailsSource::None:
        // None is a success with an empty record, not an error. It is not among the supported
        // sources, so a refresh does not ask for it.
        done(std::make_shared<VQX3UserDetails>(), std::nullopt);
        return;
    }
    // Reached only by a number that matches no enumerator, since the cast from unsigned does not
    // check it.
    invalidState();
}

// Callers check m_searchProvider first, as it is used here without a test. The answers come back
// keyed by the query text, so the same string is kept to pick out the result.
void VQX3UserDetailsProvider::search(const QString& query, VQX3UserDetailsSource source, unsigned scope,
                                     unsigned location, Completion completion) {
    const std::weak_ptr<VQX3UserDetailsProvider> weak = weak_from_this();
    m_searchProvider->search(
        QSet<QString>{query}, KXContactResolveContactsScope(scope), KXContactSearchLocation(location),
        [weak, query, source, completion](const QHash<QString, QList<std::shared_ptr<KXContact>>>& contacts,
                                          const QHash<QString, Error>& errors) {
            if (const auto self = weak.lock()) {
                self->completeSearchWithQuery(query, source, errors, contacts, completion);
            }
        });
}

void VQX3UserDetailsProvider::completeSearchWithQuery(const QString& query, VQX3UserDetailsSource source,
                                                      const QHash<QString, Error>& errors,
                                                      const QHash<QString, QList<std::shared_ptr<KXContact>>>& contacts,
                                                      Completion completionHandler) {
    if (!completionHandler) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("completeSearchWithQuery"),
                                  QStringLiteral("completionHandler"));
        return;
    }
    // An error for this query wins over any contacts delivered with it.
    if (errors.contains(query)) {
        completionHandler(nullptr, errors.value(query));
        return;
    }
    const auto found = contacts.value(query);
    // Only a single hit identifies the user. A query missing from the hash yields an empty list,
    // so no hit and two hits both end as no match, and no choice is made between several people.
    if (found.size() != 1 || !found.first()) {
        completionHandler(nullptr, KXMakeError(KXErrorNoProviderMatch));
        return;
    }
    detailsFromContact(found.first(), source, completionHandler);
}

// Turns a contact into a record in two steps: the e-mail address is read now, the names once the
// picture request has answered. The callback holds the contact so that it is still there by then.
void VQX3UserDetailsProvider::detailsFromContact(const std::shared_ptr<KXContact>& contact,
                                                 VQX3UserDetailsSource source, Completion completion) {
    const QString email = VQX3Contact::create(contact, false)->emailAddress();
    contact->retrievePictureWithCompletionHandler(
        [contact, source, email, completion](const QByteArray& data, const std::optional<Error>& error) {
            // A failed picture request does not fail the lookup; the record is then built with a
            // null image.
            const QImage image = error ? QImage() : QImage::fromData(data);
            completion(std::make_shared<VQX3UserDetails>(source, contact->firstName(), contact->lastName(),
                                                         contact->displayName(), email, image),
                       std::nullopt);
        });
}

// Looks first at the address book's own card and accepts it only if an address or number ties it
// to the user, then falls back to the first local contact that shares an address.
std::optional<VQX3UserDetailsProvider::OwnCard> VQX3UserDetailsProvider::ownCard() const {
    if (!m_service) {
        return std::nullopt;
    }
    QSet<QString> addresses;
    for (const QString& address : {m_configurationEmailAddress, m_service->userAddress()}) {
        // Both sides are trimmed and lower-cased before comparison, so " JDoe " meets "jdoe".
        // Blank addresses are left out, or a contact with a blank entry would pass as the user.
        if (!address.trimmed().isEmpty()) {
            addresses.insert(address.trimmed().toLower());
        }
    }
    // The desktop address book's own card, when it is the signed-in user's: one of its
    // addresses is the user's, or one of its numbers is the user's SIP number.
    if (const auto self = m_service->addressBookSelfContact()) {
        bool own = false;
        for (const auto& mail : self->emailAddresses) {
            own = own || addresses.contains(mail.address.trimmed().toLower());
        }
        for (const auto& im : self->IMAddresses) {
            QString address = im.value.trimmed().toLower();
            // Chat addresses may carry a scheme that the user's address lacks: "sips:jdoe" does
            // not start with "sip:", loses "sips:" in the second pass and is compared as "jdoe".
            for (const QLatin1String scheme : {QLatin1String("sip:"), QLatin1String("sips:")}) {
                if (address.startsWith(scheme)) {
                    address = address.mid(scheme.size());
                }
            }
            own = own || addresses.contains(address);
        }
        // The region is asked for at each call, so a changed setting takes effect at the next
        // lookup.
        const QString region = m_numberRegion ? m_numberRegion() : PhoneNumbers::userRegion(QString());
        for (const QString& number : {m_sipUsername, m_service->userAddress()}) {
            for (const auto& phone : self->phoneNumbers) {
                // An address without a number part is not compared at all. Any degree of match
                // counts, and once one entry has matched, the remaining comparisons are skipped.
                own = own || (!PhoneNumbers::numberPart(number).isEmpty() &&
                              PhoneNumbers::match(number, phone.phoneNumber, region) != PhoneNumbers::Match::None);
            }
        }
        if (own) {
            return OwnCard{self->firstName, self->lastName, self->picture};
        }
    }
    // Only contacts with a local source qualify, and the first match in the service's order wins.
    // Phone numbers play no part in this pass.
    for (const auto& contact : m_service->allContacts()) {
        if (!contact || !contact->hasContactSourceType(KXContactSourceType::Local)) {
            continue;
        }
        bool own = false;
        for (const auto& mail : contact->emailAddresses()) {
            own = own || addresses.contains(mail.address.trimmed().toLower());
        }
        for (const auto& im : contact->IMAddresses()) {
            own = own || addresses.contains(im.value.trimmed().toLower());
        }
        if (own) {
            OwnCard card{contact->firstName(), contact->lastName(), contact->data().picture};
            return card;
        }
    }
    return std::nullopt;
}
