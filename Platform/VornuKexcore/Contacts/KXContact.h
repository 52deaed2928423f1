#pragma once

#include "KXContactFields.h"

#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class KXContact;
class KXContactService;

class KXContactDelegate {
public:
    virtual ~KXContactDelegate() = default;
    virtual void contactUpdated(const std::shared_ptr<KXContact>&) {}
    virtual void contactDidUpdatePresence(const std::shared_ptr<KXContact>&, const KXPresencePtr&) {}
    // The subscription of the contact's presence has started or ended on the server;
    // each comes before the completion of the start or stop that caused it.
    virtual void contactDidStartPresence(const std::shared_ptr<KXContact>&) {}
    virtual void contactDidStopPresence(const std::shared_ptr<KXContact>&) {}
};

// One contact of the service: local, enterprise, or both merged, or a directory
// result. The service replaces its data when the contact changes and tells the
// delegate; two contacts are equal when they have the same contact id.
class KXContact : public std::enable_shared_from_this<KXContact> {
public:
    using PictureHandler = std::function<void(const QByteArray& data, const std::optional<Error>& error)>;

    static std::shared_ptr<KXContact> create(KXContactData data, std::weak_ptr<KXContactService> service = {});

    const KXContactData& data() const { return *m_data; }
    QString contactId() const { return m_data->contactId; }

    QString firstName() const { return m_data->firstName; }
    QString lastName() const { return m_data->lastName; }
    QString displayName() const { return m_data->displayName; }
    QString alias() const { return m_data->alias; }
    QString asciiFirstName() const { return m_data->asciiFirstName; }
    QString asciiLastName() const { return m_data->asciiLastName; }
    QString asciiDisplayName() const { return m_data->asciiDisplayName; }
    QString asciiAlias() const { return m_data->asciiAlias; }
    QString language() const { return m_data->language; }
    QString department() const { return m_data->department; }
    QString location() const { return m_data->location; }
    QString company() const { return m_data->company; }
    QString title() const { return m_data->title; }
    QString notes() const { return m_data->notes; }
    bool favorite() const { return m_data->favorite; }
    std::optional<double> rank() const { return m_data->hasRank ? std::optional<double>(m_data->rank) : std::nullopt; }
    bool isBuddy() const { return m_data->isBuddy; }
    QString manager() const { return m_data->manager; }
    QString streetAddress() const { return m_data->streetAddress; }
    QString city() const { return m_data->city; }
    QString state() const { return m_data->state; }
    QString country() const { return m_data->country; }
    QString postalCode() const { return m_data->postalCode; }
    const QStringList& custom1() const { return m_data->custom1; }
    const QStringList& custom2() const { return m_data->custom2; }
    const QStringList& custom3() const { return m_data->custom3; }
    bool isVIP() const { return m_data->isVIP; }
    bool videoCapable() const { return m_data->videoCapable; }
    bool canAddEmailAddress() const { return m_data->canAddEmailAddress; }
    bool canAddIMAddress() const { return m_data->canAddIMAddress; }
    const QList<KXContactPhoneField>& phoneNumbers() const { return m_data->phoneNumbers; }
    const QList<KXContactEmailAddressField>& emailAddresses() const { return m_data->emailAddresses; }
    const QList<KXContactIMAddressField>& IMAddresses() const { return m_data->IMAddresses; }
    QList<KXContactSourceType> contactSources() const { return m_data->contactSources; }
    bool hasContactSourceType(KXContactSourceType type) const { return m_data->hasContactSourceType(type); }
    bool hasPicture() const { return m_data->hasPicture; }
    bool isExtendedContactDetailsAvailable() const { return m_data->extendedContactDetailsAvailable; }
    QString uniqueAddressForMatching() const { return m_data->uniqueAddressForMatching; }

    // Local and enterprise-list contacts may be changed and removed; directory results
    // that are not in the list may not.
    std::shared_ptr<KXCapability> updateCapability() const;
    std::shared_ptr<KXCapability> deleteCapability() const;

    // Where the contact's fields come from and whether they may be written. The service
    // keeps no origin per field: an address-book contact's fields are local, an
    // enterprise contact's come from the directory, and a contact in both sources takes
    // its first one. The fields may be written exactly when the contact may be changed
    // (updateCapability()); a directory result's are read-only.
    KXProviderSourceType fieldSource() const;
    std::shared_ptr<KXCapability> fieldWriteCapability() const;

    void setDelegate(std::weak_ptr<KXContactDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KXContactDelegate> delegate() const { return m_delegate.lock(); }

    // The picture (encoded image data), later on the main thread; an error when the
    // contact has none.
    void retrievePictureWithCompletionHandler(PictureHandler handler);
    void removePictureFromCache() {}

    // The contact's presence as the server last reported it; empty until then.
    KXPresencePtr presence() const { return m_presence; }
    // Follows the presence of the contact's unique address: the current one and
    // every change reach the delegate later, on the main thread. A start or stop that
    // changes the subscription tells the delegate (did start / did stop); a refused one
    // leaves the subscription as it was and answers with an error only.
    void startPresenceWithAccessControlBehavior(int accessControlBehavior,
                                                std::function<void(const std::optional<Error>&)> completionHandler);
    void stopPresenceWithCompletionHandler(std::function<void(const std::optional<Error>&)> completionHandler);
    bool isPresenceStarted() const { return m_presenceSubscription != nullptr; }

    bool operator==(const KXContact& other) const { return contactId() == other.contactId(); }

private:
    friend class KXContactService;
    KXContact(KXContactData data, std::weak_ptr<KXContactService> service);
    // In the user's own list (local or enterprise), not a bare directory result.
    bool isListContact() const;
    // The service's new data for this contact; tells the delegate.
    void replaceData(KXContactData data);
    // The data as it stands: never changed in place (a change replaces it whole), so a
    // worker may read it while the contact changes.
    std::shared_ptr<const KXContactData> sharedData() const { return m_data; }

public:
    // The server's presence report for this contact (the stand-in's own side).
    void deliverPresence(const KXPresencePtr& presence);

private:
    // Tells the delegate, later on the main thread, that the subscription started or ended.
    void announceSubscription(bool started);

private:
    std::shared_ptr<const KXContactData> m_data;
    std::weak_ptr<KXContactService> m_service;
    std::weak_ptr<KXContactDelegate> m_delegate;
    KXPresencePtr m_presence;
    std::shared_ptr<void> m_presenceSubscription;
    QString m_presenceAddress; // the address followed
};

// A contact being created or edited: the fields may be set; the service saves it with
// addContact() or updateContact(). The target source says where a new contact goes.
class KXEditableContact {
public:
    KXEditableContact() = default;
    explicit KXEditableContact(KXContactData data) : m_data(std::move(data)) {}

    KXContactData& data() { return m_data; }
    const KXContactData& data() const { return m_data; }
    // The contact this one edits, empty for a new one.
    QString contactId() const { return m_data.contactId; }

    QString firstName() const { return m_data.firstName; }
    void setFirstName(const QString& v) { m_data.firstName = v; }
    QString lastName() const { return m_data.lastName; }
    void setLastName(const QString& v) { m_data.lastName = v; }
    QString displayName() const { return m_data.displayName; }
    void setDisplayName(const QString& v) { m_data.displayName = v; }
    bool favorite() const { return m_data.favorite; }
    void setFavorite(bool v) { m_data.favorite = v; }
    std::optional<double> rank() const { return m_data.hasRank ? std::optional<double>(m_data.rank) : std::nullopt; }
    void setRank(double v) {
        m_data.hasRank = true;
        m_data.rank = v;
    }
    QList<KXContactPhoneField>& phoneNumbers() { return m_data.phoneNumbers; }
    QList<KXContactEmailAddressField>& emailAddresses() { return m_data.emailAddresses; }
    QList<KXContactIMAddressField>& IMAddresses() { return m_data.IMAddresses; }
    bool isExtendedContactDetailsAvailable() const { return m_data.extendedContactDetailsAvailable; }
    QString uniqueAddressForMatching() const { return m_data.uniqueAddressForMatching; }

    std::shared_ptr<KXCapability> favoriteWriteCapability() const { return KXCapability::allowedCapability(); }
    std::shared_ptr<KXCapability> rankWriteCapability() const { return KXCapability::allowedCapability(); }
    // Whether the user may change one single-value field, named as its property
    // ("firstName", "company", "postalCode", ...): every field may change unless the
    // service holds it read-only.
    std::shared_ptr<KXCapability> writeCapabilityForField(const QString& field) const {
        return KXCapability::when(!m_readOnlyFields.contains(field), KXCapabilityDenialReason::InsufficientPermission);
    }
    void setFieldReadOnly(const QString& field, bool readOnly) {
        if (readOnly) {
            m_readOnlyFields.insert(field);
        } else {
            m_readOnlyFields.remove(field);
        }
    }

    KXContactSourceType targetSource() const { return m_targetSource; }
    void setTargetSource(KXContactSourceType source) { m_targetSource = source; }

private:
    KXContactData m_data;
    KXContactSourceType m_targetSource = KXContactSourceType::Enterprise;
    QSet<QString> m_readOnlyFields;
};
