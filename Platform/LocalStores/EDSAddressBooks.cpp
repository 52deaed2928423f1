#include "EDSLibraries.h"
#include "LocalStores.h"

#include <utility>

namespace {

QString bookText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QString bookField(EContact* contact, EContactField field) {
    return bookText(static_cast<const char*>(e_contact_get_const(contact, field)));
}

// The values of every attribute of a field, with the attributes themselves for the caller.
template <typename Each>
void bookAttributes(EContact* contact, EContactField field, Each each) {
    GList* attributes = e_contact_get_attributes(contact, field);
    for (GList* item = attributes; item; item = item->next) {
        auto* attribute = static_cast<EVCardAttribute*>(item->data);
        gchar* value = e_vcard_attribute_get_value(attribute);
        const QString text = bookText(value).trimmed();
        g_free(value);
        if (!text.isEmpty()) {
            each(attribute, text);
        }
    }
    g_list_free_full(attributes, reinterpret_cast<GDestroyNotify>(e_vcard_attribute_free));
}

QString bookPhoneType(EVCardAttribute* attribute) {
    static const char* const known[] = {"work", "home", "cell", "fax"};
    for (GList* item = e_vcard_attribute_get_param(attribute, EVC_TYPE); item; item = item->next) {
        const QString type = bookText(static_cast<const char*>(item->data)).toLower();
        for (const char* name : known) {
            if (type == QLatin1String(name)) {
                return type;
            }
        }
    }
    return {};
}

AddressBookPerson bookPerson(EContact* contact) {
    AddressBookPerson person;
    person.uid = bookField(contact, E_CONTACT_UID);
    person.fullName = bookField(contact, E_CONTACT_FULL_NAME);
    person.firstName = bookField(contact, E_CONTACT_GIVEN_NAME);
    person.lastName = bookField(contact, E_CONTACT_FAMILY_NAME);
    person.company = bookField(contact, E_CONTACT_ORG);
    person.title = bookField(contact, E_CONTACT_TITLE);
    person.notes = bookField(contact, E_CONTACT_NOTE);
    bookAttributes(contact, E_CONTACT_EMAIL,
                   [&](EVCardAttribute*, const QString& value) { person.emailAddresses.append(value); });
    bookAttributes(contact, E_CONTACT_TEL, [&](EVCardAttribute* attribute, const QString& value) {
        person.phoneNumbers.append({value, bookPhoneType(attribute)});
    });
    bookAttributes(contact, E_CONTACT_SIP,
                   [&](EVCardAttribute*, const QString& value) { person.sipAddresses.append(value); });
    if (auto* photo = static_cast<EContactPhoto*>(e_contact_get(contact, E_CONTACT_PHOTO))) {
        if (photo->type == E_CONTACT_PHOTO_TYPE_INLINED && photo->data.inlined.data) {
            person.photo = QByteArray(reinterpret_cast<const char*>(photo->data.inlined.data),
                                      qsizetype(photo->data.inlined.length));
        }
        e_contact_photo_free(photo);
    }
    return person;
}

void bookAppend(EVCard* card, const char* name, const QString& value, const QString& type = QString()) {
    EVCardAttribute* attribute = e_vcard_attribute_new(nullptr, name);
    if (!type.isEmpty()) {
        e_vcard_attribute_add_param_with_value(attribute, e_vcard_attribute_param_new(EVC_TYPE),
                                               type.toUpper().toUtf8().constData());
    }
    e_vcard_append_attribute_with_value(card, attribute, value.toUtf8().constData());
}

void bookSet(EContact* contact, EContactField field, const QString& value) {
    if (!value.isEmpty()) {
        e_contact_set(contact, field, value.toUtf8().constData());
    }
}

QString bookVCard(const AddressBookPerson& person) {
    EContact* contact = e_contact_new();
    bookSet(contact, E_CONTACT_UID, person.uid);
    QString fullName = person.fullName;
    if (fullName.isEmpty()) {
        fullName = QStringList{person.firstName, person.lastName}.join(QLatin1Char(' ')).trimmed();
    }
    bookSet(contact, E_CONTACT_FULL_NAME, fullName);
    EContactName* name = e_contact_name_new();
    const QByteArray given = person.firstName.toUtf8();
    const QByteArray family = person.lastName.toUtf8();
    name->given = g_strdup(given.constData());
    name->family = g_strdup(family.constData());
    e_contact_set(contact, E_CONTACT_NAME, name);
    e_contact_name_free(name);
    bookSet(contact, E_CONTACT_ORG, person.company);
    bookSet(contact, E_CONTACT_TITLE, person.title);
    bookSet(contact, E_CONTACT_NOTE, person.notes);
    EVCard* card = E_VCARD(contact);
    for (const QString& address : person.emailAddresses) {
        bookAppend(card, EVC_EMAIL, address, QStringLiteral("internet"));
    }
    for (const AddressBookPhone& phone : person.phoneNumbers) {
        bookAppend(card, EVC_TEL, phone.number, phone.type);
    }
    for (const QString& address : person.sipAddresses) {
        bookAppend(card, EVC_X_SIP, address);
    }
    if (!person.photo.isEmpty()) {
        EContactPhoto photo{};
        photo.type = E_CONTACT_PHOTO_TYPE_INLINED;
        photo.data.inlined.data = reinterpret_cast<guchar*>(const_cast<char*>(person.photo.constData()));
        photo.data.inlined.length = gsize(person.photo.size());
        e_contact_set(contact, E_CONTACT_PHOTO, &photo);
    }
    gchar* text = e_vcard_to_string(card, EVC_FORMAT_VCARD_30);
    QString result = bookText(text);
    g_free(text);
    g_object_unref(contact);
    return result;
}

} // namespace

// Runs on a worker thread with a main context of its own, so that nothing of the
// service's client objects is ever dispatched on the program's main loop.
AddressBookSnapshot readDesktopAddressBooks(const LocalStoresEntry::Error& report) {
    AddressBookSnapshot snapshot;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        report(
            QStringLiteral("Cannot read the address book sources: %1").arg(bookText(error ? error->message : nullptr)));
        g_clear_error(&error);
    } else {
        EBookQuery* query = e_book_query_any_field_contains("");
        gchar* expression = e_book_query_to_string(query);
        e_book_query_unref(query);
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_ADDRESS_BOOK);
        for (GList* item = sources; item; item = item->next) {
            auto* source = E_SOURCE(item->data);
            const QString identifier = bookText(e_source_get_uid(source));
            // A book that is not online within a second is read as it stands (its cache).
            EClient* client = e_book_client_connect_sync(source, 1, nullptr, &error);
            if (!client) {
                report(QStringLiteral("Cannot open the address book %1: %2")
                           .arg(identifier, bookText(error ? error->message : nullptr)));
                g_clear_error(&error);
                continue;
            }
            GSList* contacts = nullptr;
            if (!e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), expression, &contacts, nullptr, &error)) {
                report(QStringLiteral("Cannot read the address book %1: %2")
                           .arg(identifier, bookText(error ? error->message : nullptr)));
                g_clear_error(&error);
            }
            for (GSList* entry = contacts; entry; entry = entry->next) {
                auto* contact = E_CONTACT(entry->data);
                AddressBookPerson person = bookPerson(contact);
                if (!snapshot.self && e_book_client_is_self(contact)) {
                    snapshot.self = person;
                }
                snapshot.persons.append(std::move(person));
            }
            g_slist_free_full(contacts, g_object_unref);
            g_object_unref(client);
        }
        g_list_free_full(sources, g_object_unref);
        g_free(expression);
        g_object_unref(registry);
    }
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return snapshot;
}

QList<AddressBookPerson> readVCards(const QString& text, QString* error) {
    QList<AddressBookPerson> persons;
    QStringList card;
    bool inCard = false;
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!inCard) {
            if (trimmed.compare(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive) == 0) {
                inCard = true;
                card = {trimmed};
            }
            continue;
        }
        card.append(line);
        if (trimmed.compare(QLatin1String("END:VCARD"), Qt::CaseInsensitive) == 0) {
            inCard = false;
            EContact* contact = e_contact_new_from_vcard(card.join(QLatin1String("\r\n")).toUtf8().constData());
            if (contact) {
                persons.append(bookPerson(contact));
                g_object_unref(contact);
            }
        }
    }
    if (inCard) {
        if (error) {
            *error = QStringLiteral("A vCard has no END:VCARD line");
        }
        return {};
    }
    if (persons.isEmpty() && error) {
        *error = QStringLiteral("The text holds no vCard");
    }
    return persons;
}

QString writeVCards(const QList<AddressBookPerson>& persons) {
    QStringList cards;
    for (const AddressBookPerson& person : persons) {
        cards.append(bookVCard(person));
    }
    return cards.isEmpty() ? QString() : cards.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}
