#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The people of the address books the user keeps on this machine, as the desktop's
// contacts service holds them. Values only: the contact service wraps them in its own
// contact types.
struct AddressBookPhone {
    QString number;
    // The vCard TYPE of the number, lower case: "work", "home", "cell", "fax" or "" (other).
    QString type;
    bool operator==(const AddressBookPhone&) const = default;
};

struct AddressBookPerson {
    QString uid;
    QString fullName;
    QString firstName;
    QString lastName;
    QString company;
    QString title;
    QString notes;
    QStringList emailAddresses;
    QList<AddressBookPhone> phoneNumbers;
    QStringList sipAddresses;
    QByteArray photo; // encoded image data
    bool operator==(const AddressBookPerson&) const = default;
};

struct AddressBookSnapshot {
    QList<AddressBookPerson> persons;
    // The person the desktop's address book names as the user ("me"), when one is set.
    std::optional<AddressBookPerson> self;
};

// Contacts as vCard text (the exchange format of address books), through libebook's
// vCard parser.
namespace AddressBookVCard {
// Every vCard of a text (one or more "BEGIN:VCARD" … "END:VCARD"); an empty list with an
// error text when the text holds none.
QList<AddressBookPerson> read(const QString& text, QString* error = nullptr);
// The persons as vCard 3.0, one card after another.
QString write(const QList<AddressBookPerson>& persons);
} // namespace AddressBookVCard

// Reads the local address books. The completion runs once, later, on the main thread;
// the reading itself never runs there.
class AddressBookStore {
public:
    using Completion = std::function<void(const AddressBookSnapshot& snapshot)>;
    virtual ~AddressBookStore() = default;
    virtual void fetch(Completion completion) = 0;
};

// The desktop's address books through Evolution Data Server. Only where its registry
// service already runs on the session bus: the store never starts it, and without it
// has no contacts.
class EDSAddressBookStore : public AddressBookStore {
public:
    inline static const QString ClassName = QStringLiteral("EDSAddressBookStore");
    inline static const QString RegistryService = QStringLiteral("org.gnome.evolution.dataserver.Sources5");

    explicit EDSAddressBookStore(QString registryService = RegistryService);
    void fetch(Completion completion) override;

private:
    QString m_registryService;
};
