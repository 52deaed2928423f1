#pragma once

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"
#include "Sources/Contacts/Model/VQX3ContactsUtilities.h"

#include <QList>
#include <QString>

#include <array>

// The address lists of a contact's details pane and their edit rules: the phone,
// e-mail and messaging endpoints, which one of each is the default, the add limits,
// removal (an edited list never becomes empty), the default marker, type names and
// the required-field hints. Pure: the sections' view reads it and calls it.
class VQX3ContactDetailsEndpoints {
public:
    using Type = VQX3ContactEndpoint::Type;

    // What may be edited, from the contact (or its editable contact).
    struct Capabilities {
        bool extendedContactDetails = false;
        bool phoneWritable = true;
        bool mailWritable = true;
        bool messagingWritable = true; // the contact has a messaging write capability at all
    };

    VQX3ContactDetailsEndpoints() = default;
    // View mode: the contact's call, mail and valid messaging endpoints.
    static VQX3ContactDetailsEndpoints forContact(const VQX3ContactPtr& contact);
    // Edit mode: the lists given, each with one empty endpoint when it has none.
    static VQX3ContactDetailsEndpoints forEditing(QList<VQX3ContactEndpoint> phones, QList<VQX3ContactEndpoint> mails,
                                                  QList<VQX3ContactEndpoint> messaging, Capabilities capabilities);

    bool isEditMode() const { return m_editMode; }
    const Capabilities& capabilities() const { return m_capabilities; }
    const QList<VQX3ContactEndpoint>& endpoints(Type type) const { return m_lists[std::size_t(type)]; }
    // The list's default row: its preferred endpoint (the first preferred one); -1 for none.
    int preferedRow(Type type) const;

    // --- Editing ---
    // The limit of a list: 6 numbers, 1 e-mail and 1 messaging address without
    // extended contact details; none with them. Messaging counts editable addresses only.
    bool canAdd(Type type) const;
    bool add(Type type);
    // Removes a row; an emptied list gets one empty endpoint again (a phone one is the default).
    bool remove(Type type, int row);
    // The default marker of a row turned on or off; refused (false) when the current
    // default may not be changed.
    bool setDefault(Type type, int row, bool on);
    void setAddress(Type type, int row, const QString& address);
    // Type names are stored as chosen, in capitals.
    void setTypeName(Type type, int row, const QString& name);

    // At least one phone number or e-mail address is filled in (messaging does not count).
    bool checkRequiredFields() const;
    // The hint an empty field shows: the required one while nothing required is filled
    // in; messaging fields never show a required hint.
    QString placeholderForRow(Type type) const;
    static QString placeholder(Type type);
    static QString requiredPlaceholder(Type type);
    static VQX3ContactEndpoint emptyEndpoint(Type type);

private:
    QList<VQX3ContactEndpoint>& list(Type type) { return m_lists[std::size_t(type)]; }
    qsizetype countTowardsLimit(Type type) const;

    bool m_editMode = false;
    Capabilities m_capabilities;
    std::array<QList<VQX3ContactEndpoint>, 3> m_lists;
};
