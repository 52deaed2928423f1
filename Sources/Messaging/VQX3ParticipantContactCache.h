#pragma once

#include <QHash>
#include <QString>

#include <memory>

class VQX3Contact;

// The contacts matched to messaging participants, by participant address (the same in
// any letter case). The messaging manager makes one, hands it to every conversation
// the messaging window shows and empties it whenever a conversation leaves the window,
// so that a contact that changed meanwhile is matched afresh.
class VQX3ParticipantContactCache {
public:
    std::shared_ptr<VQX3Contact> contactForAddress(const QString& address) const;
    // Remembers the contact for the address; no contact forgets it.
    void setContact(const std::shared_ptr<VQX3Contact>& contact, const QString& address);
    void removeAllObjects() { m_contacts.clear(); }
    qsizetype count() const { return m_contacts.size(); }

private:
    static QString keyForAddress(const QString& address) { return address.trimmed().toLower(); }
    QHash<QString, std::shared_ptr<VQX3Contact>> m_contacts;
};
