#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The desktop's proxy settings as the session hands them to its programs: the
// "http_proxy", "https_proxy", "all_proxy" (a SOCKS proxy) and "no_proxy" variables, in
// lower or upper case. A session sets no automatic discovery and no configuration
// script through them, so those stay off.
struct SystemProxySettings {
    struct Proxy {
        bool enabled = false;
        QString host;
        int port = 0;
        QString user;
    };
    Proxy http;
    Proxy https;
    Proxy socks;
    bool autoDiscovery = false;
    bool autoConfig = false;
    QString autoConfigURL;
    QStringList exceptions;

    static SystemProxySettings current();
    static SystemProxySettings fromEnvironment(const QProcessEnvironment& environment);
};
