#include "SystemProxySettings.h"

#include <QUrl>

namespace {

QString variable(const QProcessEnvironment& environment, const QString& name) {
    const QString lower = environment.value(name);
    return lower.isEmpty() ? environment.value(name.toUpper()) : lower;
}

// "host:port" or "scheme://user:password@host:port"; the password is never kept.
SystemProxySettings::Proxy proxyFrom(const QString& text, int defaultPort) {
    SystemProxySettings::Proxy proxy;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return proxy;
    }
    const QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed);
    if (!url.isValid() || url.host().isEmpty()) {
        return proxy;
    }
    proxy.enabled = true;
    proxy.host = url.host();
    proxy.port = url.port(defaultPort);
    proxy.user = url.userName();
    return proxy;
}

} // namespace

SystemProxySettings SystemProxySettings::current() { return fromEnvironment(QProcessEnvironment::systemEnvironment()); }

SystemProxySettings SystemProxySettings::fromEnvironment(const QProcessEnvironment& environment) {
    SystemProxySettings settings;
    settings.http = proxyFrom(variable(environment, QStringLiteral("http_proxy")), 80);
    settings.https = proxyFrom(variable(environment, QStringLiteral("https_proxy")), 443);
    const QString all = variable(environment, QStringLiteral("all_proxy"));
    if (all.trimmed().startsWith(QLatin1String("socks"), Qt::CaseInsensitive)) {
        settings.socks = proxyFrom(all, 1080);
    }
    for (const QString& exception :
         variable(environment, QStringLiteral("no_proxy")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!exception.trimmed().isEmpty()) {
            settings.exceptions << exception.trimmed();
        }
    }
    return settings;
}
