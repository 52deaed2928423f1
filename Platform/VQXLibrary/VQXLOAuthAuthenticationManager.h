#pragma once

#include <QString>
#include <QUrl>

// Reads the result of a browser sign-in from the redirect the browser was sent to.
class VQXLOAuthAuthenticationManager {
public:
    // The "code" (query) or "access_token" (fragment) of a redirect to exactly the
    // expected location (same scheme, host, port and path); an empty text for any other
    // request or a redirect carrying an "error".
    static QString parseAuthenticationRedirectRequest(const QUrl& request, const QUrl& locationUri);
};
