/*
 * Wraps a KXContact or a KXEditableContact and answers from its data: names in the preferred
 * language, sort strings and keys, call and mail endpoints, dialable numbers, avatar and presence.
 * Results pass from data() through name choice, or normalization and duplicate removal, into
 * per-wrapper caches that contactUpdated drops. The create functions must be used, since callbacks
 * and notifications need a wrapper owned by a shared pointer. The static helpers for addresses and
 * name order share one settings object. Dialable text comes from fast scanners that hand unusual
 * addresses to the endpoint parser.
 */
#include "VQX3Contact.h"
#include "VQX3ContactAvatarNotification.h"

#include "Platform/Foundation/Notifications.h"

#include "VQX3ContactLogger.h"
#include "VQX3ContactTypeNames.h"
#include "VQX3KXDescriptions.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLEmailValidator.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Core/VQX3EndpointAddressParser.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <QColor>
#include <QLocale>
#include <QPainter>

namespace {

// One settings object serves the name order helpers and the default phone number. A contact holds
// no copy of it, so a change affects whatever is computed afterwards.
struct ContactSettings {
    QString preferedLocale;
    qint64 contactDefaultNumber = 0;
    // The language of the preferred locale, worked out once per change.
    QString preferedLanguage;
    // False means that preferedLanguage must be worked out again before use. It stays false while
    // no locale is set, because the language then follows QLocale.
    bool preferedLanguageKnown = false;
};

ContactSettings& contactSettings() {
    static SharedSlot<ContactSettings> slot;
    return *slot;
}

// A static object, so that data() can return a reference even for a wrapper with neither kind of
// contact.
const KXContactData& contactEmptyData() {
    static const KXContactData empty;
    return empty;
}

QString contactDialable(const QString& address) { return VQX3ContactAddresses::dialableNumber(address); }

// The address without a "sip:"/"sips:"/"tel:" scheme and without URI parameters.
QString contactBareAddress(const QString& address) {
    // At most one scheme is removed, in any letter case, and then everything from the first ";".
    // For example " SIP:bob@host;transport=udp" becomes "bob@host". The domain stays, so the
    // result can still be compared with a mail address.
    QString bare = address.trimmed();
    for (const auto& scheme : {QStringLiteral("sips:"), QStringLiteral("sip:"), QStringLiteral("tel:")}) {
        if (bare.startsWith(scheme, Qt::CaseInsensitive)) {
            bare = bare.mid(scheme.size());
            break;
        }
    }
    const int parameters = bare.indexOf(QLatin1Char(';'));
    return parameters >= 0 ? bare.left(parameters) : bare;
}

} // namespace

std::shared_ptr<VQX3Contact> VQX3Contact::create(const std::shared_ptr<KXContact>& contact, bool enterpriseSearchResult,
                                                 std::shared_ptr<const VQX3ContactsMessaging> messaging) {
    if (!contact) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("create"), QStringLiteral("contact"));
        return nullptr;
    }
    // One allocation for the wrapper and its count (the constructor is for subclasses).
    struct Made : VQX3Contact {
        Made(const std::shared_ptr<KXContact>& contact, bool enterprise,
             std::shared_ptr<const VQX3ContactsMessaging> messaging)
            : VQX3Contact(contact, nullptr, enterprise, std::move(messaging)) {}
    };
    std::shared_ptr<VQX3Contact> wrapper =
        std::make_shared<Made>(contact, enterpriseSearchResult, std::move(messaging));
    // Registered here and not in the constructor, because the contact takes a shared pointer to
    // its delegate and that pointer exists only once make_shared has returned.
    contact->setDelegate(wrapper);
    return wrapper;
}

std::shared_ptr<VQX3Contact> VQX3Contact::create(const std::shared_ptr<KXEditableContact>& contact) {
    if (!contact) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("create"), QStringLiteral("contact"));
        return nullptr;
    }
    // No delegate is registered for an editable contact, and m_contact stays null. Methods that
    // need a KXContact, such as presence() or isEnterpriseContact(), therefore answer as if there
    // were none.
    return std::shared_ptr<VQX3Contact>(new VQX3Contact(nullptr, contact, false));
}

VQX3Contact::VQX3Contact(std::shared_ptr<KXContact> contact, std::shared_ptr<KXEditableContact> editable,
                         bool enterpriseSearchResult, std::shared_ptr<const VQX3ContactsMessaging> messaging)
    : m_contact(std::move(contact)), m_editable(std::move(editable)), m_messaging(std::move(messaging)),
      m_enterpriseSearchResult(enterpriseSearchResult) {}

VQX3Contact::~VQX3Contact() {
    // The delegate is cleared only if it is still this wrapper. Another wrapper made later for the
    // same contact may have taken the place, and it must go on receiving the callbacks.
    if (m_contact && m_contact->delegate().get() == this) {
        m_contact->setDelegate({});
    }
}

// A KXContact goes before an editable one, and empty data stands in when both are missing, so
// callers need no null check. The reference belongs to the contact and must not be kept beyond it.
const KXContactData& VQX3Contact::data() const {
    if (m_contact) {
        return m_contact->data();
    }
    return m_editable ? m_editable->data() : contactEmptyData();
}

// An editable contact has no identity: the result is then a reference to a static empty string.
// Two editable wrappers thus compare equal by identity, and callers must treat an empty one as
// unknown.
const QString& VQX3Contact::identity() const {
    static const QString none;
    return m_contact && !m_editable ? m_contact->data().contactId : none;
}

// Worked out once and kept for the life of the wrapper; clearEndpointCache() leaves it alone. This
// relies on the contact id staying the same. The fixed seed 0 gives equal hashes to different
// wrappers of the same id.
size_t VQX3Contact::identityHash() const {
    if (!m_identityHash) {
        m_identityHash = qHash(identity(), 0);
    }
    return *m_identityHash;
}

// Returns null for an editable wrapper after logging a warning, so callers have to check. Code
// that only wants to test for a contact should read m_contact and avoid the log line.
std::shared_ptr<KXContact> VQX3Contact::kxContact() const {
    if (!m_contact) {
        VQX3Log::warn(QStringLiteral("[%@] Cannot convert %@ to %@. { Called from: %@ }"), ClassName,
                      QStringLiteral("KXEditableContact"), QStringLiteral("KXContact"), description());
    }
    return m_contact;
}

bool VQX3Contact::hasLocalSourceType() const {
    return m_contact && m_contact->hasContactSourceType(KXContactSourceType::Local);
}

bool VQX3Contact::isEnterpriseContact() const {
    return m_contact && m_contact->hasContactSourceType(KXContactSourceType::Enterprise);
}

bool VQX3Contact::isLocalContact() const {
    // The whole list is compared, so Local must be the one and only source. A contact with Local
    // and Enterprise sources passes hasLocalSourceType() but not this test.
    return m_contact && m_contact->contactSources() == QList<KXContactSourceType>{KXContactSourceType::Local};
}

std::optional<double> VQX3Contact::rank() const {
    const auto& d = data();
    return d.hasRank ? std::optional<double>(d.rank) : std::nullopt;
}

// --- Names -------------------------------------------------------------------------

void VQX3ContactNameOrder::setPreferedLocale(const QString& identifier) {
    auto& settings = contactSettings();
    if (identifier == settings.preferedLocale || (settings.preferedLocale.isEmpty() && identifier.isEmpty())) {
        return;
    }
    settings.preferedLocale = identifier;
    // The language is not worked out here but at the next isNativeFieldPrefered(), which sees the
    // flag cleared.
    settings.preferedLanguageKnown = false;
    VQX3Log::debug(QStringLiteral("[%@] Prefered locale changed to '%@'"), VQX3Contact::ClassName, identifier);
}

QString VQX3ContactNameOrder::preferedLocale() {
    const QString stored = contactSettings().preferedLocale;
    return stored.isEmpty() ? QLocale().name() : stored;
}

// Gives the part before the first "_" or "-": "en_US" gives "en" and "zh-Hans" gives "zh". An
// identifier without a separator comes back whole, and an empty one gives an empty string.
QString VQX3ContactNameOrder::languageCodeFromLocale(const QString& identifier) {
    if (identifier.isEmpty()) {
        return {};
    }
    for (int i = 0; i < identifier.size(); ++i) {
        if (identifier.at(i) == QLatin1Char('_') || identifier.at(i) == QLatin1Char('-')) {
            return identifier.left(i);
        }
    }
    return identifier;
}

bool VQX3ContactNameOrder::isNativeFieldPrefered(const QString& language) {
    auto& settings = contactSettings();
    if (!settings.preferedLanguageKnown) {
        settings.preferedLanguage =
            VQX3ContactNameOrder::languageCodeFromLocale(VQX3ContactNameOrder::preferedLocale());
        // The result counts as known only when a locale was set explicitly. Without one,
        // preferedLocale() falls back to QLocale, whose default can change at run time, so the
        // language is read again on each call.
        settings.preferedLanguageKnown = !contactSettings().preferedLocale.isEmpty();
    }
    // The comparison is case-sensitive, and only the language part counts: a contact in "ja_JP"
    // matches a preferred locale of "ja". A contact without a language does not match a non-empty
    // preferred one, so its ASCII field is used.
    return VQX3ContactNameOrder::languageCodeFromLocale(language) == settings.preferedLanguage;
}

// Returns a reference to one of its two arguments and not a copy, which is what lets
// sortStringSource() hand out pointers into the contact's data. Callers must not pass temporaries
// and keep the result. The language matters only when both fields are filled; otherwise the filled
// one wins.
const QString& VQX3Contact::preferedContactField(const QString& native, const QString& ascii) const {
    if (ascii.isEmpty() || native.isEmpty()) {
        return native.isEmpty() ? ascii : native;
    }
    return VQX3ContactNameOrder::isNativeFieldPrefered(data().language) ? native : ascii;
}

QString VQX3Contact::firstName() const { return preferedContactField(data().firstName, data().asciiFirstName); }

QString VQX3Contact::lastName() const { return preferedContactField(data().lastName, data().asciiLastName); }

QString VQX3Contact::displayName() const { return preferedContactField(data().displayName, data().asciiDisplayName); }

// The patterns are localized, so a translation can change the separator or the order. By default
// "Ada" and "Lovelace" give "Ada Lovelace" or "Lovelace, Ada". With one name missing the other
// stands alone, without a separator. An order other than these two gives an empty string, which
// makes contactDisplayForCase() go on to its next choice.
QString VQX3ContactNameOrder::displayNameWithFirsName(const QString& first, const QString& last, unsigned order) {
    if (order == VQX3Contact::FirstNameFirst) {
        if (!first.isEmpty() && !last.isEmpty()) {
            return cocoaFormat(VQX3LocalizedString("VQX3Contacts.firstNameLastName.order", "%@ %@"), first, last);
        }
        return !first.isEmpty() ? first : last;
    }
    if (order == VQX3Contact::LastNameFirst) {
        if (!first.isEmpty() && !last.isEmpty()) {
            return cocoaFormat(VQX3LocalizedString("VQX3Contacts.lastNameFirstName.order", "%@, %@"), last, first);
        }
        return !last.isEmpty() ? last : first;
    }
    return {};
}

QString VQX3Contact::contactFirsLastNameInOrder(unsigned order) const {
    return VQX3ContactNameOrder::displayNameWithFirsName(firstName(), lastName(), order);
}

QString VQX3Contact::contactDisplayForCase(int displayCase, unsigned order) const {
    // For an enterprise search result the display name goes before the first and last name; for
    // other contacts it is used only when both names are empty. After that come the messaging
    // address (case 2 only), mail, phone and at last the placeholder, so there is text for every
    // contact.
    if (m_enterpriseSearchResult && !displayName().isEmpty()) {
        return displayName();
    }
    if (const QString names = contactFirsLastNameInOrder(order); !names.isEmpty()) {
        return names;
    }
    if (!displayName().isEmpty()) {
        return displayName();
    }
    if (displayCase == 2) {
        if (const QString messaging = defaultMessagingAddress(); !messaging.isEmpty()) {
            return messaging;
        }
    }
    if (const QString mail = emailAddress(); !mail.isEmpty()) {
        return mail;
    }
    if (const QString phone = phoneAddress(); !phone.isEmpty()) {
        return phone;
    }
    return VQX3LocalizedString("VQX3Common.NilStringPlaceholder", "Unknown");
}

VQX3AttributedString VQX3Contact::attributedDisplayStringForSortOrder(int sortOrder, unsigned displayOrder) const {
    VQX3AttributedString text(contactDisplayForCase(0, displayOrder));
    if (m_enterpriseSearchResult) {
        return text;
    }
    QString name;
    bool backwards = false;
    if (sortOrder == ByLastName) {
        name = lastName();
        // Marks that the sorted name stands at the end of the text, so it is searched from the
        // end. For first and last name both "Lee", shown as "Lee Lee" and sorted by last name,
        // lastIndexOf gives 4 and the second word becomes bold; a search from the start would mark
        // the first.
        backwards = displayOrder == FirstNameFirst;
    } else if (sortOrder == ByFirstName) {
        name = firstName();
        backwards = displayOrder == LastNameFirst;
    }
    if (name.isEmpty()) {
        return text;
    }
    const qsizetype at = backwards ? text.string().lastIndexOf(name) : text.string().indexOf(name);
    // The text may not contain the name, for instance when a display order gave no names and a
    // display name was used. It then stays without bold.
    if (at >= 0) {
        QTextCharFormat bold;
        bold.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                    QStringLiteral("VQX3DefaultFontSize")));
        text.setAttributes(bold, at, name.size());
    }
    return text;
}

// Returns a pointer to the sort text, or null when the contact has nothing to sort by. Names are
// pointed to in the contact's data without copying, while mail and phone are placed in the
// caller's storage. The pointer is therefore good only as long as both stay alive and unchanged.
// Unlike the displayed text, a single name is used, and no placeholder.
const QString* VQX3Contact::sortStringSource(int order, QString& storage) const {
    const KXContactData& fields = data();
    const QString& display = preferedContactField(fields.displayName, fields.asciiDisplayName);
    if (m_enterpriseSearchResult && !display.isEmpty()) {
        return &display;
    }
    // The other name is read only when the one the order asks for is empty.
    if (order == ByFirstName || order == ByLastName) {
        const bool firstFirst = order == ByFirstName;
        const QString& wanted = firstFirst ? preferedContactField(fields.firstName, fields.asciiFirstName)
                                           : preferedContactField(fields.lastName, fields.asciiLastName);
        if (!wanted.isEmpty()) {
            return &wanted;
        }
        const QString& other = firstFirst ? preferedContactField(fields.lastName, fields.asciiLastName)
                                          : preferedContactField(fields.firstName, fields.asciiFirstName);
        if (!other.isEmpty()) {
            return &other;
        }
    }
    if (!display.isEmpty()) {
        return &display;
    }
    // emailAddress() returns a temporary, so it has to be moved into storage before its address
    // can be returned.
    if (storage = emailAddress(); !storage.isEmpty()) {
        return &storage;
    }
    if (storage = phoneAddress(); !storage.isEmpty()) {
        return &storage;
    }
    return nullptr;
}

QString VQX3Contact::sortStringForSortOrder(int order) const {
    QString storage;
    const QString* text = sortStringSource(order, storage);
    return text ? *text : QString();
}

// With cached set, the text is kept per order until clearEndpointCache(). A null result, meaning
// nothing to sort by, is not stored and is worked out again at the next call.
QString VQX3Contact::sortStringForSortOrder(int order, bool cached) const {
    if (!cached) {
        return sortStringForSortOrder(order);
    }
    const auto found = m_sortStrings.constFind(order);
    if (found != m_sortStrings.cend()) {
        return *found;
    }
    const QString computed = sortStringForSortOrder(order);
    if (!computed.isNull()) {
        m_sortStrings.insert(order, computed);
    }
    return computed;
}

VQX3Contact::CollationKey VQX3Contact::sortKeyForSortOrder(int order, const VQX3ContactCollator& collator) const {
    // One key is kept, for the last order asked for. Asking for another order, or with a collator
    // of another generation, builds it anew, so alternating between two orders on the same contact
    // gains nothing from the cache.
    if (!m_sortKey || m_sortKey->order != order || m_sortKey->generation != collator.generation()) {
        if (!m_sortKey) {
            m_sortKey = SortKey{};
        }
        m_sortKey->order = order;
        m_sortKey->generation = collator.generation();
        QString storage;
        const QString* text = sortStringSource(order, storage);
        m_sortKey->hasKey = text != nullptr;
        // The key is written into the existing entry, so the object is reused when the order
        // changes. Without text an empty view is passed and hasKey stays false.
        collator.makeSortKey(text ? QStringView(*text) : QStringView(), m_sortKey->key);
    }
    // The result points into m_sortKey. It must not be used after a call with another order or
    // generation, nor after clearEndpointCache(), since both replace or destroy the key behind it.
    return m_sortKey->hasKey ? CollationKey{&m_sortKey->key, m_sortKey->key.prefix()} : CollationKey{};
}

// --- Endpoints -----------------------------------------------------------------------

void VQX3ContactAddresses::setContactDefaultNumber(qint64 value) { contactSettings().contactDefaultNumber = value; }

qint64 VQX3ContactAddresses::contactDefaultNumber() { return contactSettings().contactDefaultNumber; }

namespace {

// The parser's phone-number formatting characters (blanks, tab, "-", "(" and ")"),
// and "+" when asked, removed in one pass. A number without any comes back as it is,
// sharing its text.
bool contactIsFormatting(QChar c, bool plus) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
        return u == u' ' || u == u'\t' || u == u'-' || u == u'(' || u == u')' || (plus && u == u'+');
    }
    // Beyond ASCII, only space separators such as the no-break space U+00A0 count as formatting.
    // Other characters, typographic dashes among them, stay in the number.
    return c.category() == QChar::Separator_Space;
}

QString contactRemoveFormatting(const QString& number, bool plus) {
    const QChar* const begin = number.constData();
    const QChar* const end = begin + number.size();
    const QChar* first = begin;
    while (first != end && !contactIsFormatting(*first, plus)) {
        ++first;
    }
    if (first == end) {
        return number;
    }
    // The result can't be longer than the input, so full length is reserved and cut at the end.
    // For "+1 (555) 010-2030" without plus removal, the scan stops at index 2, "+1" is copied in
    // one go, and of 17 characters 12 remain: "+15550102030".
    QString result(number.size(), Qt::Uninitialized);
    QChar* out = result.data();
    const qsizetype kept = first - begin;
    std::copy(begin, first, out);
    out += kept;
    for (const QChar* p = first + 1; p != end; ++p) {
        if (!contactIsFormatting(*p, plus)) {
            *out++ = *p;
        }
    }
    result.truncate(out - result.constData());
    return result;
}

} // namespace

QString VQX3ContactAddresses::normalizePhoneNumber(const QString& number) {
    return contactRemoveFormatting(number, false);
}

QString VQX3ContactAddresses::normalizePhoneNumberAndPlusSign(const QString& number) {
    return contactRemoveFormatting(number, true);
}

// Splits at the first "@", like removeDomainsFromAddress(), so the two results and the "@" make up
// the address again. Without an "@" the domain is a null string and the other function returns the
// address as it is.
QString VQX3ContactAddresses::domainsFromAddress(const QString& address) {
    const int at = address.indexOf(QLatin1Char('@'));
    return at >= 0 ? address.mid(at + 1) : QString();
}

QString VQX3ContactAddresses::removeDomainsFromAddress(const QString& address) {
    const int at = address.indexOf(QLatin1Char('@'));
    return at >= 0 ? address.left(at) : address;
}

bool VQX3ContactAddresses::phoneAddressesEqual(const QString& a, const QString& b) {
    // One leading "+" is ignored on each side, so "+15550102030" equals "15550102030". Blanks and
    // brackets are not ignored, so both numbers have to be normalized beforehand.
    const auto strip = [](const QString& s) { return s.startsWith(QLatin1Char('+')) ? s.mid(1) : s; };
    return strip(a).compare(strip(b), Qt::CaseInsensitive) == 0;
}

std::optional<VQX3ContactEndpoint>
VQX3ContactAddresses::findPreferedEndpoint(const QList<VQX3ContactEndpoint>& endpoints,
                                           const QList<KXContactPhoneNumberType>& priority) {
    // The priority is the outer loop, so a better type wins over an earlier place in the list.
    // Among endpoints of the same type the first one wins. Types are matched by their label, in
    // any letter case.
    for (const auto type : priority) {
        const QString label = VQX3ContactTypeNames::nameForPhoneNumberType(type);
        for (const auto& endpoint : endpoints) {
            if (endpoint.typeName().compare(label, Qt::CaseInsensitive) == 0) {
                return endpoint;
            }
        }
    }
    return std::nullopt;
}

// A single endpoint wins at once. Otherwise the choice goes to the first one marked as preferred,
// then by the priority that follows from the contact default number, then by the default priority,
// and finally to the first in the list. Only an empty list gives no result.
std::optional<VQX3ContactEndpoint>
VQX3ContactAddresses::findPreferedEndpoint(const QList<VQX3ContactEndpoint>& endpoints) {
    if (endpoints.size() == 1) {
        return endpoints.first();
    }
    for (const auto& endpoint : endpoints) {
        if (endpoint.isPrefered()) {
            return endpoint;
        }
    }
    if (auto custom = VQX3ContactAddresses::findPreferedEndpoint(
            endpoints, VQX3ContactTypeNames::customTypesPriority(VQX3ContactAddresses::contactDefaultNumber()))) {
        return custom;
    }
    if (auto byDefault =
            VQX3ContactAddresses::findPreferedEndpoint(endpoints, VQX3ContactTypeNames::defaultTypesPriority())) {
        return byDefault;
    }
    return endpoints.isEmpty() ? std::nullopt : std::optional<VQX3ContactEndpoint>(endpoints.first());
}

// Applies the same steps as findPreferedEndpoint() directly to the phone fields and returns an
// index, or -1 for an empty list. Types are compared by value here, not by label, so no endpoints
// need to be built.
int VQX3ContactAddresses::findPreferedPhoneField(const QList<KXContactPhoneField>& fields) {
    if (fields.size() == 1) {
        return 0;
    }
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).isDefaultPhoneNumber) {
            return i;
        }
    }
    for (const auto& priority :
         {VQX3ContactTypeNames::customTypesPriority(VQX3ContactAddresses::contactDefaultNumber()),
          VQX3ContactTypeNames::defaultTypesPriority()}) {
        for (const auto type : priority) {
            for (int i = 0; i < fields.size(); ++i) {
                if (fields.at(i).type == type) {
                    return i;
                }
            }
        }
    }
    return fields.isEmpty() ? -1 : 0;
}

QList<VQX3ContactEndpoint>
VQX3ContactAddresses::removeDuplicates(const QList<VQX3ContactEndpoint>& endpoints,
                                       const std::optional<VQX3ContactEndpoint>& prefered,
                                       const std::function<bool(const QString&, const QString&)>& equal) {
    if (endpoints.size() < 2) {
        return endpoints;
    }
    // The preferred endpoint may push out its duplicates only if it is in the list itself. Without
    // this check a preferred one from elsewhere would remove every equal entry and leave none of
    // them.
    const bool preferedListed = prefered && endpoints.contains(*prefered);
    QList<VQX3ContactEndpoint> kept;
    for (const auto& endpoint : endpoints) {
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const VQX3ContactEndpoint& k) {
            return equal(k.address(), endpoint.address());
        });
        if (duplicate) {
            continue;
        }
        // Normally the first of several equal addresses stays. An entry equal to the preferred one
        // is skipped even if it comes earlier: with "100" as work and then "100" as the preferred
        // home number, work is dropped here and home is kept.
        if (preferedListed && !(endpoint == *prefered) && equal(endpoint.address(), prefered->address())) {
            continue;
        }
        kept.append(endpoint);
    }
    return kept;
}

QList<VQX3ContactEndpoint> VQX3Contact::callEndpoints() const {
    if (m_callEndpoints) {
        return *m_callEndpoints;
    }
    QList<VQX3ContactEndpoint> list;
    for (const auto& field : data().phoneNumbers) {
        auto endpoint = VQX3ContactEndpoint::fromPhoneField(field);
        // The domain goes first, then the formatting: "555-0100@host" becomes "5550100". Fields
        // with nothing left are dropped below, so an endpoint from this list has an address.
        endpoint.setAddress(VQX3ContactAddresses::normalizePhoneNumber(
            VQX3ContactAddresses::removeDomainsFromAddress(endpoint.address())));
        if (!endpoint.address().isEmpty()) {
            list.append(endpoint);
        }
    }
    // The "+" form of a number goes before its plain form.
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).address().startsWith(QLatin1Char('+'))) {
            continue;
        }
        for (int j = i + 1; j < list.size(); ++j) {
            if (list.at(j).address().startsWith(QLatin1Char('+')) &&
                VQX3ContactAddresses::phoneAddressesEqual(list.at(i).address(), list.at(j).address())) {
                // removeDuplicates() keeps the first of equal numbers, so moving the "+" form
                // forward lets it survive. With "15550102030" at 0 and "+15550102030" at 2, the
                // two change places and the plain one is dropped later, unless it is the preferred
                // endpoint.
                list.swapItemsAt(i, j);
                break;
            }
        }
    }
    // The preferred endpoint is looked up after the swaps, on the same list that is then reduced.
    // This makes sure it is found in that list and outlives its duplicates.
    m_callEndpoints = VQX3ContactAddresses::removeDuplicates(list, VQX3ContactAddresses::findPreferedEndpoint(list),
                                                             &VQX3ContactAddresses::phoneAddressesEqual);
    return *m_callEndpoints;
}

QList<VQX3ContactEndpoint> VQX3Contact::mailEndpoints() const {
    if (m_mailEndpoints) {
        return *m_mailEndpoints;
    }
    QList<VQX3ContactEndpoint> list;
    for (const auto& field : data().emailAddresses) {
        // Addresses that are empty or fail the validator are left out here, though
        // allMessagingAddresses() still lists the latter. The text itself is not normalized; only
        // the duplicate check ignores letter case.
        if (!field.address.isEmpty() && VQXLEmailValidator::isValidEmailAddress(field.address)) {
            list.append(VQX3ContactEndpoint::fromEmailField(field));
        }
    }
    m_mailEndpoints = VQX3ContactAddresses::removeDuplicates(
        list, VQX3ContactAddresses::findPreferedEndpoint(list),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; });
    return *m_mailEndpoints;
}

// For editing, each field gives one endpoint in the same order, including empty, invalid and
// duplicate ones, so that positions in the list match the contact's fields. Nothing is normalized
// or cached.
QList<VQX3ContactEndpoint> VQX3Contact::editableCallEndpoints() const {
    QList<VQX3ContactEndpoint> list;
    for (const auto& field : data().phoneNumbers) {
        list.append(VQX3ContactEndpoint::fromPhoneField(field));
    }
    return list;
}

QList<VQX3ContactEndpoint> VQX3Contact::editableMailEndpoints() const {
    QList<VQX3ContactEndpoint> list;
    for (const auto& field : data().emailAddresses) {
        list.append(VQX3ContactEndpoint::fromEmailField(field));
    }
    return list;
}

QString VQX3Contact::phoneAddress() const {
    const auto prefered = VQX3ContactAddresses::findPreferedEndpoint(callEndpoints());
    return prefered ? prefered->address() : QString();
}

QString VQX3Contact::emailAddress() const {
    const auto prefered = VQX3ContactAddresses::findPreferedEndpoint(mailEndpoints());
    return prefered ? prefered->address() : QString();
}

// Up to packedDigits plain digits are held as a number, with their count in the bits from
// countShift upwards; anything else is held as text. The count keeps leading zeros apart: "007" is
// count 3 and value 7, while "7" is count 1 and value 7. The value has to fit below countShift.
VQX3DialableKey::VQX3DialableKey(QStringView number) {
    if (number.isEmpty()) {
        return;
    }
    if (number.size() <= packedDigits) {
        quint64 value = 0;
        bool digits = true;
        for (const QChar c : number) {
            const char16_t u = c.unicode();
            if (u < u'0' || u > u'9') {
                digits = false;
                break;
            }
            value = value * 10 + (u - u'0');
        }
        if (digits) {
            m_code = (quint64(number.size()) << countShift) | value;
            return;
        }
    }
    m_text = number.toString();
}

QString VQX3DialableKey::toString() const {
    // A packed key has a count of at least 1, so a zero code means text or an empty key. For the
    // others the digits are padded on the left up to the count, so value 7 with count 3 gives
    // "007" again.
    if (m_code == 0) {
        return m_text;
    }
    const auto count = qsizetype(m_code >> countShift);
    const quint64 value = m_code & ((quint64(1) << countShift) - 1);
    return QString::number(value).rightJustified(count, QLatin1Char('0'));
}

bool VQX3DialableNumbers::contains(const VQX3DialableKey& key) const {
    // Without the first test an empty key would match the empty m_first of a set that holds no
    // number.
    return !key.isEmpty() && (key == m_first || m_rest.contains(key));
}

QStringList VQX3DialableNumbers::toList() const {
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) {
        list.append(at(i));
    }
    return list;
}

// Keeps the order of insertion and leaves out empty numbers and duplicates. The first number has
// its own member, so the usual contact with a single number needs no list; m_rest is filled only
// after m_first.
void VQX3DialableNumbers::append(QStringView number) {
    VQX3DialableKey key(number);
    if (key.isEmpty() || contains(key)) {
        return;
    }
    if (m_first.isEmpty()) {
        m_first = std::move(key);
    } else {
        m_rest.append(std::move(key));
    }
}

QStringList VQX3Contact::dialableNumbers() const { return dialableNumberSet().toList(); }

const VQX3DialableNumbers& VQX3Contact::dialableNumberSet() const {
    if (m_dialableNumbers) {
        return *m_dialableNumbers;
    }
    // Straight from the SDK's phone fields, in their order: the displayed numbers are
    // these without formatting and domain, which the dialable form leaves out anyway,
    // and duplicates give the same dialable form.
    VQX3DialableNumbers& numbers = m_dialableNumbers.emplace();
    const auto& phones = data().phoneNumbers;
    QChar buffer[VQX3ContactAddresses::dialableBufferSize];
    for (const auto& field : phones) {
        const QString& number = field.phoneNumber;
        const qsizetype at = number.indexOf(QLatin1Char('@'));
        // A view into the field's text, so cutting off the domain copies nothing.
        const QStringView user = at >= 0 ? QStringView(number).left(at) : QStringView(number);
        const qsizetype length = VQX3ContactAddresses::dialableNumberInto(user, buffer);
        // A negative length sends the number the long way through the parser, after removing its
        // formatting. Zero means that there is nothing to dial, and the field is skipped.
        if (length < 0) {
            numbers.append(contactDialable(VQX3ContactAddresses::normalizePhoneNumber(user.toString())));
        } else if (length > 0) {
            numbers.append(QStringView(buffer, length));
        }
    }
    return numbers;
}

// Everything derived from the contact's fields goes together: sort texts can come from names, mail
// or phone, so they are dropped along with the endpoints. References from dialableNumberSet() and
// keys from sortKeyForSortOrder() end here. The avatar, the valid messaging addresses and the
// identity hash stay.
void VQX3Contact::clearEndpointCache() const {
    m_callEndpoints.reset();
    m_mailEndpoints.reset();
    m_dialableNumbers.reset();
    m_sortStrings.clear();
    m_sortKey.reset();
}

// --- Messaging addresses ---------------------------------------------------------------

void VQX3Contact::setValidMessagingAddresses(const std::optional<QStringList>& addresses, unsigned providerType) {
    if (!addresses) {
        VQX3Log::warn(QStringLiteral("[%@] List of valid message addresses for messaging provider %d is removed. { "
                                     "Called from: %@ }"),
                      ClassName, int(providerType), description());
    }
    // A missing list is stored as an empty one, not taken out of the map. The provider then counts
    // as checked with no valid address, whereas validMessagingAddressesForProviderType() returns
    // no value only for a provider that was never set.
    m_validMessagingAddresses.insert(providerType, addresses.value_or(QStringList()));
}

std::optional<QStringList> VQX3Contact::validMessagingAddressesForProviderType(unsigned providerType) const {
    const auto found = m_validMessagingAddresses.constFind(providerType);
    return found == m_validMessagingAddresses.cend() ? std::nullopt : std::optional<QStringList>(*found);
}

bool VQX3Contact::messagingAddressValidForProviderType(const QString& address, unsigned providerType) const {
    const auto found = m_validMessagingAddresses.constFind(providerType);
    return found != m_validMessagingAddresses.cend() && found->contains(address, Qt::CaseInsensitive);
}

QStringList VQX3Contact::allMessagingAddresses() const {
    QStringList addresses;
    // The first spelling of an address stays and later ones that differ only in letter case are
    // dropped. Mail addresses are added before IM addresses, so the mail spelling wins.
    const auto add = [&](const QString& address) {
        if (!address.isEmpty() && !addresses.contains(address, Qt::CaseInsensitive)) {
            addresses.append(address);
        }
    };
    for (const auto& field : data().emailAddresses) {
        add(field.address);
    }
    for (const auto& field : data().IMAddresses) {
        add(field.value);
    }
    return addresses;
}

// --- Comparisons ---------------------------------------------------------------------

bool VQX3Contact::matchesParticipant(const QString& address, const QString& participantDisplayName) const {
    const QString bare = contactBareAddress(address);
    const QString user = VQX3ContactAddresses::removeDomainsFromAddress(bare);
    // A number: the whole dialable number must be one of the contact's.
    const bool numeric = !user.isEmpty() && contactDialable(user).size() ==
                                                VQX3ContactAddresses::normalizePhoneNumberAndPlusSign(user).size();
    // Numeric means that every character left after removing formatting and "+" can be dialed,
    // seen by comparing lengths. "+1 555 0100" gives 8 on both sides; "bob42" gives 2 against 5
    // and is treated as a name or mail address. A number that doesn't match skips the mail
    // comparison and goes on to the display name.
    if (numeric) {
        const QString dialable = contactDialable(user);
        if (!dialable.isEmpty() && dialableNumberSet().contains(dialable)) {
            return true;
        }
    } else if (!bare.isEmpty()) {
        for (const auto& endpoint : mailEndpoints()) {
            if (endpoint.address().compare(bare, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        // The address the contact is messaged at: asked only when the participant's
        // address is one of the contact's messaging addresses at all.
        const auto& im = data().IMAddresses;
        if (std::any_of(im.begin(), im.end(),
                        [&](const auto& field) { return field.value.compare(bare, Qt::CaseInsensitive) == 0; }) &&
            defaultMessagingAddress().compare(bare, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    // The last resort, whatever the address: the same display name.
    return !participantDisplayName.isEmpty() && displayName() == participantDisplayName;
}

bool VQX3Contact::isSimilarTo(const VQX3Contact& other) const {
    using VQX3NSString::string1IsEqualToString2;
    // Both names and the preferred mail address must be equal before the phone numbers are looked
    // at. Only the preferred number of each contact counts, so contacts sharing just a secondary
    // number are not similar.
    if (!string1IsEqualToString2(firstName(), other.firstName()) ||
        !string1IsEqualToString2(lastName(), other.lastName()) ||
        !string1IsEqualToString2(emailAddress(), other.emailAddress())) {
        return false;
    }
    // Either way of normalizing is enough. The second removes formatting and "+", so "+1 555 0100"
    // and "15550100" agree there even if the first way tells them apart.
    return string1IsEqualToString2(VQX3NSString::normalizePhoneNumberString(phoneAddress()),
                                   VQX3NSString::normalizePhoneNumberString(other.phoneAddress())) ||
           string1IsEqualToString2(VQX3ContactAddresses::normalizePhoneNumberAndPlusSign(phoneAddress()),
                                   VQX3ContactAddresses::normalizePhoneNumberAndPlusSign(other.phoneAddress()));
}

QString VQX3Contact::description() const {
    // An editable wrapper has no sources yet: "(null)".
    QVariant sources;
    // m_contact is read directly because kxContact() logs this very description for an editable
    // wrapper; calling it from here would recurse without end.
    if (m_contact) {
        QList<int> types;
        for (const auto source : m_contact->contactSources()) {
            types << int(source);
        }
        sources = VQX3ValueToString::stringWithKXContactSources(types);
    }
    // The names and the matching address are encoded, since this text goes into log lines
    // throughout the class. Personal fields added later need the same treatment.
    return cocoaFormat(QStringLiteral("%@=%p %@ { firstName='%@', lastName='%@', uniqueAddressForMatching='%@' }"),
                       ClassName, static_cast<const void*>(this), sources,
                       VQX3NSString::encodeConfidentialDataWithDefaultMethod(data().firstName),
                       VQX3NSString::encodeConfidentialDataWithDefaultMethod(data().lastName),
                       VQX3NSString::encodeConfidentialDataWithDefaultMethod(details().uniqueAddressForMatching()));
}

QImage VQX3Contact::defaultAvatarImage() {
    QImage image = VQX3ToolkitImages::imageNamed(QStringLiteral("kx_default_avatar"));
    if (!image.isNull()) {
        return image;
    }
    // Drawn where the bundle ships none: a grey disc.
    static const QImage drawn = [] {
        QImage disc(48, 48, QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xb0, 0xb0, 0xb0));
        painter.drawEllipse(QRectF(0, 0, 48, 48));
        return disc;
    }();
    return drawn;
}

// Returns at once with the picture at hand or the default one, and starts a fetch if the contact
// has a picture not yet loaded. Callers learn of the loaded picture through
// VQX3ContactAvatarDidChangeNotification and then ask again. An editable wrapper doesn't fetch.
QImage VQX3Contact::avatarImage() {
    const auto contact = m_editable ? nullptr : m_contact;
    if (contact && contact->hasPicture() && m_avatarImage.isNull() && !m_imageFetchingStarted && !m_avatarFetchFailed) {
        VQX3Log::debug(QStringLiteral("[%@] Retrieving picture. { Called from: %@ }"), ClassName, description());
        // Set before the request, so further calls in the meantime start no second fetch. It also
        // keeps the flag right if the handler runs at once, since the handler clears it.
        m_imageFetchingStarted = true;
        // The handler holds the wrapper weakly: a running fetch doesn't keep it alive, and a
        // result that arrives after its end is dropped.
        const std::weak_ptr<VQX3Contact> weak = weak_from_this();
        contact->retrievePictureWithCompletionHandler(
            [weak](const QByteArray& data, const std::optional<Error>& error) {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                const QImage image = error ? QImage() : QImage::fromData(data);
                if (error || image.isNull()) {
                    VQX3Log::error(QStringLiteral("[%@] Failed to retrieve picture: %@. { Called from: %@ }"),
                                   ClassName, error ? error->description() : QStringLiteral("unreadable image data"),
                                   self->description());
                    // Data that can't be decoded counts as a failure just like an error. The mark
                    // stops avatarImage() from asking again on every call; clearAvatar() lifts it.
                    self->m_avatarFetchFailed = true;
                } else {
                    VQX3Log::debug(QStringLiteral("[%@] Picture has been successfully retrieved. { Called from: %@ }"),
                                   ClassName, self->description());
                    self->m_avatarImage = image;
                }
                self->m_imageFetchingStarted = false;
                if (!self->m_avatarImage.isNull()) {
                    NotificationCenter::defaultCenter().post(VQX3ContactAvatarDidChangeNotification,
                                                             QVariant::fromValue(self));
                }
            });
    }
    return m_avatarImage.isNull() ? defaultAvatarImage() : m_avatarImage;
}

// Drops the wrapper's image as well as the contact's own cached picture, and forgets an earlier
// failure, so that the next avatarImage() can fetch afresh.
void VQX3Contact::clearAvatar() {
    VQX3Log::debug(QStringLiteral("[%@] Clearing avatar. { Called from: %@ }"), ClassName, description());
    if (m_contact && !m_editable) {
        m_contact->removePictureFromCache();
    }
    m_avatarImage = QImage();
    m_avatarFetchFailed = false;
}

KXPresencePtr VQX3Contact::presence() const {
    auto contact = kxContact();
    if (!contact || isLocalContact()) {
        return nullptr;
    }
    auto reported = contact->presence();
    // An unspecified state is treated as no presence at all. presenceState(), presenceNote() and
    // presenceImage() build on this and answer with NoPresence, an empty note and a null image.
    return reported && reported->overallState() != KXPresenceState::Unspecified ? reported : nullptr;
}

KXPresenceState VQX3Contact::presenceState() const {
    const auto reported = presence();
    return reported ? reported->overallState() : KXPresenceState::NoPresence;
}

QString VQX3Contact::presenceNote() const {
    const auto reported = presence();
    return reported ? VQX3Presence::presenceNoteForPresence(*reported) : QString();
}

QImage VQX3Contact::presenceImage() const {
    const auto reported = presence();
    return reported ? VQX3Presence::imageForPresenceState(reported->overallState()) : QImage();
}

bool VQX3Contact::canChangePresenceSubscriptionState(bool started) const {
    // The argument is the wanted state, and asking for the state already held is refused. That
    // makes repeated subscribe or unsubscribe calls harmless: they send no second request.
    if (m_editable || !m_contact || started == m_presenceSubscriptionStarted) {
        return false;
    }
    return VQX3PresenceManager::isAnyPresenceAvailable() && isEnterpriseContact();
}

void VQX3Contact::subscribeForPresence() {
    const int behavior = m_contact && m_contact->isBuddy() ? 1 : 0;
    // When already subscribed, no request is sent, but the notification is posted all the same, so
    // a new listener gets its update.
    if (m_presenceSubscriptionStarted && VQX3PresenceManager::isAnyPresenceAvailable()) {
        notifyAboutPresenceUpdate();
        return;
    }
    if (!canChangePresenceSubscriptionState(true)) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Starting presence with access control behavior: '%@'. { Called from: %@ }"),
                   ClassName, VQX3ValueToString::stringWithKXAccessControlBehavior(behavior), description());
    // Set before the request, so a second call doesn't start another one while the first is
    // pending. The handler then puts in the real outcome: after an error it goes back to false and
    // a later call can try again.
    m_presenceSubscriptionStarted = true;
    const std::weak_ptr<VQX3Contact> weak = weak_from_this();
    m_contact->startPresenceWithAccessControlBehavior(behavior, [weak, behavior](const std::optional<Error>& error) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Failed to start presence with access control behavior: '%@' error: "
                                          "%@. { Called from: %@ }"),
                           ClassName, VQX3ValueToString::stringWithKXAccessControlBehavior(behavior),
                           error->description(), self->description());
            VQX3ContactLogger::logContact(*self, QString(), 0, ClassName);
        } else {
            VQX3Log::debug(QStringLiteral("[%@] Presence with access control behavior: '%@' has been successfully "
                                          "started. { Called from: %@ }"),
                           ClassName, VQX3ValueToString::stringWithKXAccessControlBehavior(behavior),
                           self->description());
        }
        self->m_presenceSubscriptionStarted = !error;
        // Posted after success and failure alike, once the flag holds the outcome, so listeners
        // that look at the wrapper see the final state.
        self->notifyAboutPresenceUpdate();
    });
}

void VQX3Contact::unsubscribeFromPresence() {
    if (!canChangePresenceSubscriptionState(false)) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Stopping presence. { Called from: %@ }"), ClassName, description());
    const std::weak_ptr<VQX3Contact> weak = weak_from_this();
    m_contact->stopPresenceWithCompletionHandler([weak](const std::optional<Error>& error) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Failed to stop presence: %@. { Called from: %@ }"), ClassName,
                           error->description(), self->description());
            VQX3ContactLogger::logContact(*self, QString(), 0, ClassName);
        } else {
            VQX3Log::debug(QStringLiteral("[%@] Presence has been successfully stopped. { Called from: %@ }"),
                           ClassName, self->description());
        }
        // Unlike starting, stopping leaves the flag alone until the answer arrives. An error means
        // that the subscription still runs, so the flag is then true and another attempt stays
        // possible.
        self->m_presenceSubscriptionStarted = error.has_value();
        self->notifyAboutPresenceUpdate();
    });
}

void VQX3Contact::notifyAboutPresenceUpdate() {
    // shared_from_this() requires that a shared pointer owns the wrapper, which both create
    // functions provide. An object built directly on the stack would throw here.
    NotificationCenter::defaultCenter().post(PresenceLoadedNotification, QVariant::fromValue(shared_from_this()));
}

void VQX3Contact::contactDidUpdatePresence(const std::shared_ptr<KXContact>& contact, const KXPresencePtr& presence) {
    VQX3Log::debug(QStringLiteral("[%@] Contact %@ did update presence %@. { Called from: %@ }"), ClassName,
                   VQX3KXDescriptions::description(contact), VQX3Presence::description(presence.get()), description());
    // The notification carries the wrapper and not the reported presence, which is used just for
    // the log line. Listeners read the state through presence().
    notifyAboutPresenceUpdate();
}

// The service's own word on the subscription confirms or ends it, also where no request
// of this wrapper is outstanding (the server ended it, or another wrapper of the same
// contact started it).
void VQX3Contact::contactDidStartPresence(const std::shared_ptr<KXContact>& contact) {
    VQX3Log::debug(QStringLiteral("[%@] Contact %@ did start presence. { Called from: %@ }"), ClassName,
                   VQX3KXDescriptions::description(contact), description());
    m_presenceSubscriptionStarted = true;
}

void VQX3Contact::contactDidStopPresence(const std::shared_ptr<KXContact>& contact) {
    VQX3Log::debug(QStringLiteral("[%@] Contact %@ did stop presence. { Called from: %@ }"), ClassName,
                   VQX3KXDescriptions::description(contact), description());
    m_presenceSubscriptionStarted = false;
}

void VQX3Contact::contactUpdated(const std::shared_ptr<KXContact>& contact) {
    // Cleared before anything else, so whatever is read from the wrapper afterwards is built from
    // the new data. No notification is posted here.
    clearEndpointCache();
    VQX3Log::debug(QStringLiteral("[%@] Contact updated %@. { Called from: %@ }"), ClassName,
                   VQX3KXDescriptions::description(contact), description());
}

QString VQX3ContactAddresses::dialableNumber(const QString& address) {
    QChar buffer[dialableBufferSize];
    const qsizetype length = VQX3ContactAddresses::dialableNumberInto(address, buffer);
    if (length < 0) {
        return VQX3EndpointAddressParser::defaultParser().callStringFromAddress(address);
    }
    // The buffer lives on the stack, so its text is copied into the string. Zero gives a null
    // string, and only a negative length goes through the parser.
    return length > 0 ? QString(buffer, length) : QString();
}

namespace {

bool isDialableLineBreak(char16_t u) { return u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029; }

bool isDialableDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

// Whether the text holds a line break ("\n", "\r", U+0085, U+2028 or U+2029), four
// characters at a time: four ASCII characters none of which is below U+000E hold none.
bool hasDialableLineBreak(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    constexpr quint64 highBits = 0x8000800080008000ull;
    constexpr quint64 nonAscii = 0xff80ff80ff80ff80ull;
    // Subtracted from four 16-bit characters at once. For "5" (0x35) the difference is 0x27 and
    // the high bit stays clear; for "\n" (0x0a) it is 0xfffc and the bit is set. A borrow can also
    // flag the character next to it, which merely leads to the exact check.
    constexpr quint64 belowFourteen = 0x000e000e000e000eull;
#if defined(__SSE2__)
    // Eight at a time: the saturating differences leave zero exactly for the characters
    // from U+000E to U+007F.
    for (; end - p >= 8; p += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i above = _mm_subs_epu16(chars, _mm_set1_epi16(0x7f));
        const __m128i below = _mm_subs_epu16(_mm_set1_epi16(0x0e), chars);
        // All 16 mask bits are set only if all eight characters are plain. "A" (0x41) leaves zero
        // in both differences, while a tab (0x09) leaves 5 in the second. A flagged block need not
        // hold a line break, so its characters are then tested one by one.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(above, below), _mm_setzero_si128())) == 0xffff) {
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            if (isDialableLineBreak(p[i])) {
                return true;
            }
        }
    }
#endif
    for (; end - p >= 4; p += 4) {
        quint64 word;
        // Copied instead of read through a cast pointer, because the text need not be aligned for
        // 64 bits and such a cast would break the aliasing rules.
        std::memcpy(&word, p, sizeof word);
        // With every character ASCII, one below U+000E borrows into its high bit.
        if ((word & nonAscii) == 0 && ((word - belowFourteen) & ~word & highBits) == 0) {
            continue;
        }
        if (isDialableLineBreak(p[0]) || isDialableLineBreak(p[1]) || isDialableLineBreak(p[2]) ||
            isDialableLineBreak(p[3])) {
            return true;
        }
    }
    // At most three characters are left for this loop, too few for a whole word.
    for (; p != end; ++p) {
        if (isDialableLineBreak(*p)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Returns the number of characters written, 0 if there is nothing to dial, or -1 if the parser has
// to decide. The buffer may be partly filled in the last two cases, so its content counts only for
// a positive result, and no terminating zero is written.
qsizetype VQX3ContactAddresses::dialableNumberInto(QStringView address, QChar (&buffer)[dialableBufferSize]) {
    // The parser's rule: formatting characters do not count, the first run that starts
    // with an ASCII digit or "*" and goes on with digits, "*", "#" or ",". An address with
    // a line break anywhere, or a run too long for the buffer, is left to the parser (-1).
    // Called for every number looked up, so the usual case (a run of digits in plain
    // ASCII) takes the short loops.
    if (hasDialableLineBreak(address)) {
        return -1;
    }
    const char16_t* p = address.utf16();
    const char16_t* const end = p + address.size();
    // Everything before the run is passed over, including a scheme or a "+". "+1 (555) 010-2030"
    // thus starts at "1" and gives the 11 digits "15550102030", the blanks, brackets and dash
    // being skipped further down.
    while (p != end && !isDialableDigit(*p) && *p != u'*') {
        ++p;
    }
    qsizetype length = 0;
    bool hasDigit = false;
    while (p != end) {
        const char16_t* const digits = p;
        while (p != end && isDialableDigit(*p)) {
            ++p;
        }
        if (p != digits) {
            // Checked before copying, as the digits are copied as a block. A run that exactly
            // fills the buffer is still accepted.
            if (length + (p - digits) > dialableBufferSize) {
                return -1;
            }
            std::memcpy(static_cast<void*>(buffer + length), digits, size_t(p - digits) * sizeof(QChar));
            length += p - digits;
            hasDigit = true;
            if (p == end) {
                break;
            }
        }
        // Reading is allowed here: the loop above either stopped before the end or left through
        // the break.
        const char16_t u = *p;
        if (u == u'*' || u == u'#' || u == u',') {
            if (length == dialableBufferSize) {
                return -1;
            }
            buffer[length++] = QChar(u);
        } else if (!(u == u' ' || u == u'\t' || u == u'-' || u == u'(' || u == u')') &&
                   (u < 0x80 || QChar::category(char32_t(u)) != QChar::Separator_Space)) {
            break; // the run ends; only ASCII digits dial, as in the parser's expressions
        }
        ++p;
    }
    // A run of "*" alone has no digit: nothing to dial, unless a digit follows somewhere,
    // as the parser finds.
    for (; !hasDigit && p != end; ++p) {
        hasDigit = isDialableDigit(*p);
    }
    // The length counts only when a digit was seen somewhere. "*x" gives 0, but "*x5" gives 1: the
    // run is just "*", and the digit after it makes it valid without being added to it.
    return hasDigit ? length : 0;
}

VQX3DialableKey VQX3ContactAddresses::dialableKey(const QString& address) {
    // The usual address is read once: anything but a digit, "*" or a line break, then a
    // run of at most 17 plain digits that the text ends with or that a character ending
    // the run follows ("@", ";", a letter), and no line break after it. Every other
    // address takes the general way, which gives the same key.
    const QStringView text(address);
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    for (; p != end; ++p) {
        const char16_t u = *p;
        // The cast to 16 bits wraps characters below "0" to large values, so one comparison covers
        // both ends of the digit range. Line breaks stop the scan too, so that such an address
        // reaches the general way and then the parser.
        if (char16_t(u - u'0') <= 9 || u == u'*' || ((u < 0x0e || u >= 0x80) && isDialableLineBreak(u))) {
            break;
        }
    }
    if (p == end) {
        return {};
    }
    if (isDialableDigit(*p)) {
        // Limiting the digits keeps the value within what a packed key can hold. With one digit
        // more than packedDigits, the next character is a digit, runEnds becomes false and the
        // general way builds a text key.
        const qsizetype room = std::min<qsizetype>(end - p, VQX3DialableKey::packedDigits);
        quint64 value = 0;
        qsizetype count = 0;
        for (; count < room; ++count) {
            const unsigned digit = unsigned(p[count]) - u'0';
            if (digit > 9) {
                break;
            }
            value = value * 10 + digit;
        }
        p += count;
        // The end of the text is treated like an "@", which ends the run. Non-ASCII characters
        // don't count as an end here, because some of them are spaces that the general way skips.
        const char16_t u = p == end ? u'@' : *p;
        const bool runEnds = u < 0x80 && !isDialableDigit(u) && u != u'*' && u != u'#' && u != u',' && u != u' ' &&
                             u != u'\t' && u != u'-' && u != u'(' && u != u')';
        // The rest is still searched, since a line break anywhere in the address hands it to the
        // parser, even after a complete number.
        if (runEnds && !hasDialableLineBreak(QStringView(p, end))) {
            // For "sip:1001@host" the value is 1001 with count 4, and for "0042" it is 42 with
            // count 4, the same keys that the constructor would make from the text.
            return VQX3DialableKey::packed(value, count);
        }
    }
    QChar buffer[dialableBufferSize];
    const qsizetype length = VQX3ContactAddresses::dialableNumberInto(address, buffer);
    if (length < 0) {
        return VQX3DialableKey(VQX3EndpointAddressParser::defaultParser().callStringFromAddress(address));
    }
    // A length of 0 gives an empty view and so an empty key, which VQX3DialableNumbers::contains()
    // does not match.
    return VQX3DialableKey(QStringView(buffer, length));
}
