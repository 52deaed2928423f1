#pragma once

#include <QString>
#include <QUrl>

// Reads the token of a cloud-account sign-in from its redirect.
class VQXLPrukAuthenticationManager {
public:
    // "access_token" of the fragment, else "token" or "code" of the query; empty otherwise.
    static QString parseAuthenticationRedirectRequest(const QUrl& request);
};
