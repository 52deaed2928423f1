#pragma once

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QString>
#include <QStringList>

#include <memory>

class VQX3Contact;

// Contact dumps for the log. Names, addresses, numbers, notes and every other personal
// field appear only in confidential form. Levels: 0 error, 1 warning, 2 info, 3 debug;
// any other level writes nothing.
namespace VQX3ContactLogger {

inline const QString ClassName = QStringLiteral("VQX3ContactLogger");

// "<sender> (CONTACT DUMP) <message>: <class>=<address> { FirstName: .., LastName: ..,
// PresenceState: .. }".
void logContact(const VQX3Contact& contact, const QString& message, int level, const QString& sender);
// The same for an SDK contact, without the presence.
void logKxContact(const KXContact& contact, const QString& message, int level, const QString& sender);
// The confidential form in which personal fields reach the log.
QString encoded(const QString& text);
// "[VQX3ContactLogger] <text>" at the level.
void logString(const QString& text, int level);

// One field of an SDK contact as a dump line shows it: value and type texts, the
// provider it comes from and whether it may be written.
struct ContactField {
    QString value;
    QString type;
    KXProviderSourceType source = KXProviderSourceType::Other;
    std::shared_ptr<KXCapability> writeCapability;
};

// The field-by-field dump of an SDK contact, one line per non-empty field.
void appendString(QString& text, const KXContact& contact);
// One line without type, source and capability columns.
void appendString(QString& text, const QString& title, const QString& value, bool confidential);
// One line for one field: its type, source and write capability in their columns.
void appendString(QString& text, const QString& title, const ContactField& field, bool confidential);
// One line per value of a multi-value field, titled "<title>[<index>]" from 0.
void appendString(QString& text, const QString& title, const QList<ContactField>& values, bool confidential);
// One line: the title padded or cut to 20 characters, optional type (6), source (8) and
// capability (12) columns, then the value (encoded when confidential). Nothing for an
// empty value.
void appendString(QString& text, const QString& title, const QString& value, const QString& type, const QString& source,
                  const QString& writeCapability, bool confidential);

} // namespace VQX3ContactLogger
