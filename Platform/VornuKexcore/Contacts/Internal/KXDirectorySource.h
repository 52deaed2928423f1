#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Contacts/KXContactFields.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One question to the enterprise directory.
struct KXDirectoryQuery {
    // Own: the signed-in user's entry, by the address the user signed in with (a
    // handle, or the user's line).
    enum class Kind { Name, Number, Handle, Any, Fields, Own };
    Kind kind = Kind::Any;
    QString text;
    QString name;
    QString location;
    QString department;
    int maxResults = 51;
};

// The enterprise directory behind the contact service: the simulated deployment's,
// or an LDAP server. Answers come later on the main thread; a failed bind is an error
// of the SDK's domain with KXErrorAuthenticationFailure and the protocol code 49.
class KXDirectorySource {
public:
    using Handler = std::function<void(const QList<KXContactData>& people, const std::optional<Error>& error)>;
    virtual ~KXDirectorySource() = default;
    virtual void search(const KXDirectoryQuery& query, Handler handler) = 0;
};

std::unique_ptr<KXDirectorySource> makeSimulatedDirectorySource();
std::unique_ptr<KXDirectorySource> makeEmptyDirectorySource();
