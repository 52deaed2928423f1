#pragma once

#include <QString>

#include <optional>

class QNetworkRequest;
class QUrl;

// How network requests, responses and tasks appear in log lines: "{ URL='...' }"
// for a request or a response, and a task as the text its creator gave it.
// Addresses keep their scheme, host, port and path; every query value and any
// fragment print as "*****", and user name and password are left out, since links
// and requests carry passcodes, tokens and session identifiers.
namespace VQX3RichObjectsDescriptions {

QString requestDescription(const QNetworkRequest& request);
QString responseDescription(const QUrl& responseUrl);
// The task's own description text; nothing (logged as "(null)") when none was set.
std::optional<QString> taskDescription(const QString& description);

// The address as log lines show it.
QString maskedURLString(const QUrl& url);

} // namespace VQX3RichObjectsDescriptions
