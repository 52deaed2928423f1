#pragma once

#include <QUrl>

// Portal addresses in one form, so that two spellings of one portal compare equal.
namespace VQX3UnifiedPortal {

// The portal's address: https added where no scheme is given, the host in lower case,
// without query, fragment or trailing slashes. Empty for an empty text, a scheme other
// than http(s) or no host.
QUrl validUnifiedPortalURL(const QUrl& url);
QUrl validUnifiedPortalURL(const QString& text);

} // namespace VQX3UnifiedPortal
