#pragma once

// The contact service's enumerations, numbered as callers compare them.
enum class KXContactSourceType : int { Local = 0, Enterprise = 1, All = 2 };

// What a search string is matched against: 0 names, 1 handles, 2 all.
enum class KXContactSearchScope : unsigned { Name = 0, Handle = 1, All = 2 };

// Where a search looks: 0 the contacts the service already holds, 1 the network
// directory, 2 both (the local cache first).
enum class KXContactSearchLocation : unsigned { LocalCache = 0, Network = 1, All = 2 };

enum class KXContactResolveContactsScope : unsigned { Number = 0, Handle = 1 };

enum class KXContactPhoneNumberType : int {
    Work = 0,
    Handle = 1,
    Mobile = 2,
    Home = 3,
    Fax = 4,
    Pager = 5,
    Assistant = 6,
    Other = 7
};

enum class KXContactEmailAddressType : int { Work = 0, Home = 1, Mobile = 2, Custom = 3, Other = 4 };

// The provider a field of a contact comes from.
enum class KXProviderSourceType : int { LDAP = 0, VYR = 1, QVJ = 2, Local = 3, Pruk = 4, PELQ = 5, Other = 6 };

enum class KXAccessControlBehavior : int { None = 0, Prompt = 1 };

// The directory a contact service searches: the deployment's own, or an LDAP server.
// Simulated: the simulated deployment's directory; None: no directory (a user of a real
// server whose configuration names none).
enum class KXDirectoryType : int { Simulated = 0, LDAP = 1, None = 2 };
