#pragma once

#include "VQX3ContactAddresses.h"
#include "VQX3ContactCapabilities.h"
#include "VQX3ContactCollator.h"
#include "VQX3ContactDetails.h"
#include "VQX3ContactDragImage.h"
#include "VQX3ContactEndpoint.h"
#include "VQX3ContactNameOrder.h"
#include "VQX3MessagingAddressValidation.h"

#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/Support/VQX3AttributedString.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The application's contact: one wrapper around one SDK contact (or around an
// editable contact while one is created or edited). It adds the choice between native
// and ASCII names by locale, the display and sort texts with their fallbacks, the
// endpoint lists (kept until the SDK contact changes) and the comparisons with call
// participants and with other contacts. Main thread only.
// One dialable number as a lookup key. Up to 17 plain digits are packed into a number
// with their count (so leading zeros count), which leaves the usual phone number without
// a text of its own; any other number keeps its text. Equal numbers give equal keys.
class VQX3DialableKey {
public:
    VQX3DialableKey() = default;
    explicit VQX3DialableKey(QStringView number);
    bool isEmpty() const { return m_code == 0 && m_text.isEmpty(); }
    QString toString() const;
    // The packed form (0 for a number kept as text) and the kept text (empty when packed).
    quint64 packedCode() const { return m_code; }
    const QString& text() const { return m_text; }
    // A packed key has no text, so equal codes settle it without a string comparison.
    bool operator==(const VQX3DialableKey& other) const {
        return m_code != 0 ? m_code == other.m_code : other.m_code == 0 && m_text == other.m_text;
    }
    friend size_t qHash(const VQX3DialableKey& key, size_t seed = 0) noexcept {
        return key.m_code != 0 ? qHash(key.m_code, seed) : qHash(key.m_text, seed);
    }

private:
    // The address reading makes packed keys straight from the digits.
    friend class VQX3ContactAddresses;
    static constexpr qsizetype packedDigits = 17;
    static constexpr int countShift = 59;
    // The key of a run of count plain digits (0 < count <= packedDigits) of the value.
    static VQX3DialableKey packed(quint64 value, qsizetype count) {
        VQX3DialableKey key;
        key.m_code = (quint64(count) << countShift) | value;
        return key;
    }
    // The digit count above countShift, the value below; 0 for a number kept as text.
    quint64 m_code = 0;
    QString m_text;
};

// A contact's dialable numbers, each once, in the order of its phone fields; a single
// packed number costs no allocation.
class VQX3DialableNumbers {
public:
    qsizetype size() const { return m_first.isEmpty() ? 0 : 1 + m_rest.size(); }
    bool isEmpty() const { return m_first.isEmpty(); }
    bool contains(QStringView number) const { return contains(VQX3DialableKey(number)); }
    bool contains(const VQX3DialableKey& key) const;
    // The number at the position (0 <= index < size()).
    const VQX3DialableKey& key(qsizetype index) const { return index == 0 ? m_first : m_rest.at(index - 1); }
    QString at(qsizetype index) const { return key(index).toString(); }
    QStringList toList() const;

private:
    // Only the contact fills its numbers, from its phone fields.
    friend class VQX3Contact;
    void append(QStringView number);

    VQX3DialableKey m_first;
    QList<VQX3DialableKey> m_rest;
};

class VQX3Contact : public KXContactDelegate, public std::enable_shared_from_this<VQX3Contact> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Contact");
    enum DisplayOrder : unsigned { FirstNameFirst = 0, LastNameFirst = 1 };
    enum SortOrder : int { ByFirstName = 0, ByLastName = 1 };

    // The messaging side is the sign-in's that the contact belongs to (its contacts
    // manager's); without one the contact has no messaging endpoints.
    static std::shared_ptr<VQX3Contact> create(const std::shared_ptr<KXContact>& contact, bool enterpriseSearchResult,
                                               std::shared_ptr<const VQX3ContactsMessaging> messaging = {});
    static std::shared_ptr<VQX3Contact> create(const std::shared_ptr<KXEditableContact>& contact);
    ~VQX3Contact() override;

    // --- The wrapped object ---
    // Empty for an editable wrapper (logged as a warning).
    std::shared_ptr<KXContact> kxContact() const;
    std::shared_ptr<KXEditableContact> editableContact() const { return m_editable; }
    bool hasEditableContact() const { return m_editable != nullptr; }
    bool hasKXContact() const { return m_contact != nullptr; }

    // --- Sources, flags and capabilities ---
    bool hasLocalSourceType() const;
    bool isEnterpriseContact() const;
    // Exactly one source, the local address book.
    bool isLocalContact() const;
    bool isEnterpriseSearchResult() const { return m_enterpriseSearchResult; }
    void setEnterpriseSearchResult(bool value) { m_enterpriseSearchResult = value; }
    bool hasPicture() const { return m_contact && m_contact->hasPicture(); }
    // The SDK contact's sources; none for an editable wrapper.
    QList<KXContactSourceType> contactSources() const;
    // What the user may change in the contact.
    VQX3ContactCapabilities capabilities() const { return VQX3ContactCapabilities(m_contact, m_editable != nullptr); }

    // --- Fields ---
    // The record's own fields (organisation, postal address, notes, flags).
    VQX3ContactDetails details() const { return VQX3ContactDetails(data()); }
    std::optional<double> rank() const;

    // --- Names, display and sort texts ---
    virtual QString firstName() const;
    virtual QString lastName() const;
    virtual QString displayName() const;
    virtual QString alias() const;
    virtual QString contactFirsLastNameInOrder(unsigned displayOrder) const;
    // Case 2 tries the default messaging address among the fallbacks.
    virtual QString contactDisplayForCase(int displayCase, unsigned displayOrder) const;
    // The display text (case 0) with the sort-key name in the theme's bold font: the last
    // name's last occurrence when sorting by last name with the first name first, its
    // first occurrence otherwise, and likewise for the first name. Plain for a directory
    // search result and where the name does not occur.
    virtual VQX3AttributedString attributedDisplayStringForSortOrder(int sortOrder, unsigned displayOrder) const;
    // Null when the contact has no name, display name, e-mail or phone.
    QString sortStringForSortOrder(int sortOrder) const;
    QString sortStringForSortOrder(int sortOrder, bool cached) const;
    void clearSortCache() const {
        m_sortStrings.clear();
        m_sortKey.reset();
    }
    // The collation key of the sort string under the order with its prefix, made on first
    // use and kept until the sort cache is cleared or another collator (a new locale)
    // asks; no key when there is no sort string.
    struct CollationKey {
        const VQX3ContactSortKey* key = nullptr;
        std::uint64_t prefix = 0;
    };
    CollationKey sortKeyForSortOrder(int sortOrder, const VQX3ContactCollator& collator) const;
    // The SDK contact's identifier; empty for an editable wrapper.
    QString contactId() const { return m_contact && !m_editable ? m_contact->contactId() : QString(); }
    // The same without a copy, for comparisons over the whole list, and a hash of it
    // that stays the same from run to run (kept with the wrapper).
    const QString& identity() const;
    size_t identityHash() const;

    // --- Endpoints ---
    // The displayed phone numbers (formatting removed, "+" forms first, duplicates
    // gone) and e-mail addresses; kept until the SDK contact changes.
    virtual QList<VQX3ContactEndpoint> callEndpoints() const;
    virtual QList<VQX3ContactEndpoint> mailEndpoints() const;
    // The edit form's lists: as the SDK keeps them.
    QList<VQX3ContactEndpoint> editableCallEndpoints() const;
    QList<VQX3ContactEndpoint> editableMailEndpoints() const;
    QList<VQX3ContactEndpoint> editableMessageEndpoints() const;
    // Type 0 the displayed phone numbers, 1 the displayed e-mail addresses, 2 the valid
    // messaging endpoints; nothing for other types.
    QList<VQX3ContactEndpoint> endpointsForEndpointType(unsigned type) const;
    // The preferred endpoint's address of the type, or the empty string.
    QString addressForEndpointType(unsigned type) const;
    QString phoneAddress() const;
    QString emailAddress() const;
    // The dialable form of every displayed phone number, for lookups (a set in the
    // SDK's field order).
    QStringList dialableNumbers() const;
    // The same, kept with the contact: one string for all of them.
    const VQX3DialableNumbers& dialableNumberSet() const;
    void clearEndpointCache() const;

    // The first displayed phone endpoint whose address equals the given one under the
    // phone comparison.
    std::optional<VQX3ContactEndpoint> phoneEndpointForAddress(const QString& address) const;

    // --- Messaging addresses ---
    // The addresses found valid per messaging provider type (0 the messaging server, 1
    // the cloud service). No list: not validated yet; an empty one: nothing valid.
    void setValidMessagingAddresses(const std::optional<QStringList>& addresses, unsigned providerType);
    std::optional<QStringList> validMessagingAddressesForProviderType(unsigned providerType) const;
    bool messagingAddressValidForProviderType(const QString& address, unsigned providerType) const;
    bool isValidMessageAddress(const QString& address, unsigned providerType) const {
        return !address.isEmpty() && messagingAddressValidForProviderType(address, providerType);
    }
    // Every e-mail address, then every messaging address, without empty ones and
    // duplicates (ignoring case), in field order.
    QStringList allMessagingAddresses() const;
    const QHash<unsigned, QStringList>& messagingProviderTypeToValidAddressListMap() const {
        return m_validMessagingAddresses;
    }
    // The messaging side the contact was made with, and its validation now (nullptr
    // without a side, or while the sign-in has no messaging manager).
    const std::shared_ptr<const VQX3ContactsMessaging>& messaging() const { return m_messaging; }
    std::shared_ptr<VQX3MessagingAddressValidation> messagingValidation() const {
        return m_messaging ? m_messaging->validation() : nullptr;
    }
    // The messaging endpoints (e-mail and messaging addresses as endpoints of type 2)
    // that are valid for a provider type the configuration enables. A provider type
    // whose addresses were never validated gets the local check first, and its result
    // is kept. Empty without a messaging side.
    QList<VQX3ContactEndpoint> validMessagingEndpoints() const;
    // The endpoint to message first: of the valid messaging endpoints, the first one
    // valid for the most wanted available provider type.
    std::optional<VQX3ContactEndpoint> defaultMessagingEndpoint() const;
    QString defaultMessagingAddress() const;
    std::optional<VQX3ContactEndpoint>
    preferedMessagingEndpointFromEndpoints(const QList<VQX3ContactEndpoint>& endpoints) const;
    // The available provider types, most wanted first, through which the address can
    // be messaged.
    QList<unsigned> prioritizedAvailableProviderTypesForMessagingAddress(const QString& address) const;

    // --- Comparisons ---
    // Whether a call or messaging participant is this contact: the participant's
    // address gives the same dialable number as one of the contact's numbers, or it is
    // the contact's e-mail address or its default messaging address (ignoring case and a
    // "sip:" prefix), or, as the last resort, the contact's display name is the name the
    // participant shows. A number is never matched as a part of a longer one.
    bool matchesParticipant(const QString& address, const QString& displayName) const;
    // The same for a messaging participant, by its address and the name it shows.
    template <class Participant>
    bool isEqualToMessagingParticipant(const Participant& participant) const {
        return matchesParticipant(participant.address(), participant.participantDisplayName());
    }
    // The enterprise twin of a local contact: same names and e-mail, equal numbers.
    bool isSimilarTo(const VQX3Contact& other) const;
    // Personal fields in confidential form.
    QString description() const;
    // Names, the normalised phone address and the e-mail address at debug level, each
    // in confidential form ("nil" when absent).
    void logBasicContactData() const;

    // --- Picture ---
    // The contact's picture once fetched; the first call for a contact with a picture
    // fetches it (one fetch at a time). Until then, without a picture, for an editable
    // wrapper and for a picture that failed to load: the default avatar. A failed picture
    // is fetched again only after clearAvatar() (the contact's data changed).
    QImage avatarImage();
    void setAvatarImage(const QImage& image) { m_avatarImage = image; }
    // Drops the fetched picture and a failure to fetch it; the next avatarImage() fetches
    // again.
    void clearAvatar();
    bool isImageFetchingStarted() const { return m_imageFetchingStarted; }
    static QImage defaultAvatarImage();

    // --- Presence ---
    // Posted with the contact as object when its presence changed.
    inline static const QString& PresenceLoadedNotification = VQX3NotificationContactPresenceLoaded;
    // The presence the server last reported for the contact; empty until then, for a
    // local-only contact (whatever the service holds) and while the overall state is unspecified.
    KXPresencePtr presence() const;
    // The state to show: the overall state of presence(), or no presence.
    KXPresenceState presenceState() const;
    // The note to show for presence() (its own note, the calendar's or the state's
    // title); empty without a presence.
    QString presenceNote() const;
    // The status image of presence(); a null image without a presence.
    QImage presenceImage() const;
    // Follows the contact's presence; each change posts PresenceLoadedNotification. Only
    // enterprise contacts (not editable wrappers) follow, and only while the signed-in
    // user's presence service is available; a second call on a started subscription only
    // posts the notification again.
    void subscribeForPresence();
    // Ends a started subscription (while presence is available); nothing otherwise.
    void unsubscribeFromPresence();
    // Whether the subscription may go to the wanted state now.
    bool canChangePresenceSubscriptionState(bool started) const;
    // Started from the request until a stop succeeds (a failed start clears it, a failed
    // stop keeps it).
    bool isPresenceSubscriptionStarted() const { return m_presenceSubscriptionStarted; }
    void notifyAboutPresenceUpdate();

    // KXContactDelegate
    void contactUpdated(const std::shared_ptr<KXContact>& contact) override;
    void contactDidUpdatePresence(const std::shared_ptr<KXContact>& contact, const KXPresencePtr& presence) override;
    void contactDidStartPresence(const std::shared_ptr<KXContact>& contact) override;
    void contactDidStopPresence(const std::shared_ptr<KXContact>& contact) override;

protected:
    VQX3Contact(std::shared_ptr<KXContact> contact, std::shared_ptr<KXEditableContact> editable,
                bool enterpriseSearchResult, std::shared_ptr<const VQX3ContactsMessaging> messaging = {});

private:
    const KXContactData& data() const;
    // The native or the ASCII form of a name field, whichever the locale prefers.
    const QString& preferedContactField(const QString& native, const QString& ascii) const;
    // The field the sort string is, or storage holding it when it is made from a field;
    // null without a sort string.
    const QString* sortStringSource(int sortOrder, QString& storage) const;

    std::shared_ptr<KXContact> m_contact;
    std::shared_ptr<KXEditableContact> m_editable;
    std::shared_ptr<const VQX3ContactsMessaging> m_messaging;
    bool m_enterpriseSearchResult = false;
    mutable QHash<int, QString> m_sortStrings;
    mutable std::optional<QList<VQX3ContactEndpoint>> m_callEndpoints;
    mutable std::optional<QList<VQX3ContactEndpoint>> m_mailEndpoints;
    mutable std::optional<VQX3DialableNumbers> m_dialableNumbers;
    struct SortKey {
        int order = 0;
        quint64 generation = 0;
        bool hasKey = false;
        VQX3ContactSortKey key;
    };
    mutable std::optional<SortKey> m_sortKey;
    mutable std::optional<size_t> m_identityHash;
    bool m_presenceSubscriptionStarted = false;
    bool m_imageFetchingStarted = false;
    // The picture could not be had: no fetch again until the contact's picture changes.
    bool m_avatarFetchFailed = false;
    QImage m_avatarImage;
    // Filled in by the local check from const readers as well.
    mutable QHash<unsigned, QStringList> m_validMessagingAddresses;
};

using VQX3ContactPtr = std::shared_ptr<VQX3Contact>;
