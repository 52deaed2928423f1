#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VQX3CallSession;

// Who a call is with and on which line: the remote party's address, number and the
// name shown for it (the resolved contact's, else the call's own), and the line
// appearance the call is on (someone else's bridged line, or the user's own line seen
// from another device). Owned by its call session and never outliving it.
class VQX3CallIdentity {
public:
    explicit VQX3CallIdentity(VQX3CallSession& session) : m_session(session) {}
    VQX3CallIdentity(const VQX3CallIdentity&) = delete;
    VQX3CallIdentity& operator=(const VQX3CallIdentity&) = delete;

    // The remote party's contact, as the contacts subsystem above this layer resolves
    // an address: the contact's display text (empty when nobody was found) and the
    // contact itself for the views that show it.
    struct ResolvedContact {
        QString displayName;
        std::shared_ptr<void> contact;
    };
    using ContactResolution = std::function<void(const std::optional<ResolvedContact>&, const std::optional<Error>&)>;

    QString remoteAddress() const;
    QString remoteDisplayNumber() const;
    QString remoteDisplayName() const;
    // Resolves the remote party (the first dialled number of a call made here, else
    // the call's remote address); "VQX3CallDisplayNameChanged" follows only when the
    // name shown changed.
    void resolveRemoteContact();
    std::optional<ResolvedContact> remoteContact() const { return m_remoteContact; }

    QString lineAppearanceOwnerAddress() const;
    qint64 lineAppearanceId() const;
    // On someone else's bridged line / the user's own line seen from another device.
    // Both compare the owner address's user part with the SIP user name for equality.
    bool isBLACall() const;
    bool isMDACall() const;
    // The user part of an address ("sip:123@host" → "123"), without case.
    static QString ownerUserPart(const QString& address);

private:
    VQX3CallSession& m_session;
    std::optional<ResolvedContact> m_remoteContact;
};
