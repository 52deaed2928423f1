#pragma once

#include <QString>
#include <QUrl>

// Reads the result of a browser sign-in from the redirect the browser was sent to.
class VQXLOAuthAuthenticationManager {
public:
    // The "code" of a redirect to the expected location (same scheme, host and path);
    // an empty text for any other request or a redirect carrying an "error".
    static QString parseAuthenticationRedirectRequest(const QUrl& request, const QUrl& locationUri);
};
