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
        // The display text a bridged line's owner is shown with.
        QString ownerDisplayName;
        std::shared_ptr<void> contact;
    };
    using ContactResolution = std::function<void(const std::optional<ResolvedContact>&, const std::optional<Error>&)>;

    QString remoteAddress() const;
    QString remoteDisplayNumber() const;
    // The name shown for the remote party: remoteDisplayNameForRemoteContact with the
    // resolved contact.
    QString remoteDisplayName() const;
    // A two-party call shows the contact's name first, a conference its own name (a YQ
    // conference's remote name, the subject, else "Conference N"); then the call's
    // remote name, its number, else "Unknown".
    QString remoteDisplayNameForRemoteContact(const std::optional<ResolvedContact>& contact) const;
    // Resolves the contact of an address (of the call's remote address); an answer
    // without an error is stored as the remote contact. The completion is not called
    // once the session is gone.
    void remoteContactWithAddress(const QString& address, ContactResolution completionHandler);
    void remoteContactWithCompletionHandler(ContactResolution completionHandler);
    // The name to show once the remote contact was resolved again.
    void remoteDisplayNameWithCompletionHandler(
        std::function<void(const QString& name, const std::optional<Error>& error)> completionHandler);
    // The name of the bridged line's owner: the owner's contact, else the dialable form
    // of the owner address; null at once for a call not on a bridged line.
    void
    resolveBridgedLineOwnerDisplayNameWithCompletionHandler(std::function<void(const QString& name)> completionHandler);
    // Resolves the remote party (the first dialled number of a call made here, else
    // the call's remote address); "VQX3CallDisplayNameChanged" follows every answer
    // without an error.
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
