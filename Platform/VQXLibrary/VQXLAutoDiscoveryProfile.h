#pragma once

#include <QString>
#include <QUrl>

// A configuration profile that discovery found for an e-mail address's domain.
class VQXLAutoDiscoveryProfile {
public:
    VQXLAutoDiscoveryProfile(QString name, QUrl settingsUrl) : m_name(std::move(name)), m_url(std::move(settingsUrl)) {}

    QString name() const { return m_name; }
    QUrl settingsUrl() const { return m_url; }

private:
    QString m_name;
    QUrl m_url;
};
