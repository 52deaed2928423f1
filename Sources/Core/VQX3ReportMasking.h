#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QVariant>

// What a problem report may carry of the user's data. Before anything leaves the
// machine, log lines, property lists and the environment are masked the way log lines
// are: the values of addresses' queries and their user info, and every value whose
// name says it is a password, passcode, token, key, secret, PIN or session, print as
// "*****".
namespace VQX3ReportMasking {

inline const QString Mask = QStringLiteral("*****");

// Whether a key or variable name names a secret ("sipPassword", "MeetingPasscode",
// "access_token", "GITHUB_TOKEN").
bool isSecretName(const QString& name);
// One line or a whole text: addresses masked, name=value, name: value and "name": "value"
// pairs of secret names masked.
QString maskedText(const QString& text);
// A property-list value with every secret-named entry masked and every text masked.
QVariant maskedPropertyList(const QVariant& value);
// A file's bytes as they may go into a report: property lists masked entry by entry,
// text masked line by line; nullopt for binary content, which is left out.
std::optional<QByteArray> maskedFileContents(const QString& fileName, const QByteArray& contents);
// The variables a report lists: a fixed set of names that describe the session and the
// locale, with proxy addresses masked; secrets never.
QList<std::pair<QString, QString>> reportedEnvironment(const QProcessEnvironment& environment);

} // namespace VQX3ReportMasking
