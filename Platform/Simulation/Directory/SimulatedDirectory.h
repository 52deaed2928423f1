#pragma once

#include "Platform/Simulation/Storage/SimulatedStateFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One person of the simulated enterprise directory.
struct SimulatedDirectoryPerson {
    QString uid; // unique within the directory; the person's address is uid@domain
    QString firstName;
    QString lastName;
    QString displayName;
    QString email;
    QString lineAddress; // the person's own line (extension@domain), the address a user signs in with
    QString workPhone;
    QString mobilePhone;
    QString department;
    QString location;
    QString title;
    bool hasPicture = false;
    QByteArray picture; // encoded image data, when the directory holds one
    // Site-defined values, the VIP mark and whether the person takes video calls.
    QStringList custom1;
    QStringList custom2;
    QStringList custom3;
    bool isVIP = false;
    bool videoCapable = false;
};

// A contact of a user's own server-side contact list ("Lorimel contacts"): a copy of
// a directory person, or one the user entered, with the favorite flag and rank.
struct SimulatedPersonalContact {
    QString contactId;
    SimulatedDirectoryPerson person;
    bool favorite = false;
    std::optional<double> rank;
};

// How a search matches: by name (first, last, display name, e-mail), by number (the
// digits of either phone), by handle (the e-mail address or uid), or as the signed-in
// user's own entry (a handle or the person's line address).
enum class SimulatedDirectoryMatch : int { Name = 0, Handle = 1, Any = 2, Number = 3, Own = 4 };

// The simulated deployment's enterprise directory: the people of the demo domain
// (a few dozen, including the demo users) and each user's own contact list. It is a
// store of the deployment (SimulatedDeployment::store<SimulatedDirectory>()), made
// afresh when the shared instances are reset. Tests drive failures through it.
class SimulatedDirectory {
public:
    SimulatedDirectory();

    // --- The directory ------------------------------------------------------------
    QList<SimulatedDirectoryPerson> people() const { return m_people; }
    void addPerson(const SimulatedDirectoryPerson& person);
    void removeAllPeople() { m_people.clear(); }
    // Every person that matches the text, in directory order, at most maxResults (0: no limit).
    QList<SimulatedDirectoryPerson> search(const QString& text, SimulatedDirectoryMatch match,
                                           int maxResults = 0) const;
    // The people whose name fields match each given field (empty fields match all).
    QList<SimulatedDirectoryPerson> searchFields(const QString& name, const QString& location,
                                                 const QString& department, int maxResults = 0) const;

    // A picture the directory keeps for a person: a small uncompressed bitmap in a
    // colour of the uid's own, 48 by 48 pixels.
    static QByteArray pictureForUid(const QString& uid);

    // --- Control API ----------------------------------------------------------------
    // While set, every directory request fails as the server refused the bind (the
    // LDAP result 49, invalid credentials).
    void setRefusesBind(bool refuses) { m_refusesBind = refuses; }
    // How many searches the directory has answered, for tests that count lookups.
    int searchCount() const { return m_searchCount; }
    bool refusesBind() const { return m_refusesBind; }
    // While set, every directory request fails as the server cannot be reached.
    void setUnreachable(bool unreachable) { m_unreachable = unreachable; }
    bool isUnreachable() const { return m_unreachable; }
    // While set, users may not search the directory: the contact service's network
    // search capability is denied for lack of permission, the rest works on.
    void setDeniesNetworkSearch(bool denies) { m_deniesNetworkSearch = denies; }
    bool deniesNetworkSearch() const { return m_deniesNetworkSearch; }

    // --- Users' own contact lists ------------------------------------------------------
    // Keeps the users' lists in the file from now on: what it holds replaces the lists in
    // memory; without a file yet, the lists in memory are written to it.
    void keepPersonalContactsIn(const QString& path);
    QList<SimulatedPersonalContact> personalContacts(const QString& userAddress) const;
    // Whether the user has had a list here, even one emptied since.
    bool hasPersonalContactList(const QString& userAddress) const { return m_personal.contains(userAddress.toLower()); }
    // Adds or replaces (by contactId; a new id is made when it is empty); returns the id.
    QString storePersonalContact(const QString& userAddress, SimulatedPersonalContact contact);
    bool removePersonalContact(const QString& userAddress, const QString& contactId);
    // While set, writes to the users' lists fail (the server refuses the change).
    void setRefusesPersonalContactWrites(bool refuses) { m_refusesWrites = refuses; }
    bool refusesPersonalContactWrites() const { return m_refusesWrites; }

private:
    void savePersonalContacts() const;

    QList<SimulatedDirectoryPerson> m_people;
    SimulatedStateFile m_personalFile;
    QHash<QString, QList<SimulatedPersonalContact>> m_personal;
    int m_nextContactId = 1;
    bool m_refusesBind = false;
    mutable int m_searchCount = 0;
    bool m_unreachable = false;
    bool m_deniesNetworkSearch = false;
    bool m_refusesWrites = false;
};
