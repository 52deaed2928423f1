#pragma once

#include <QString>

// A desk phone the user's computer can control.
class KXControllableEndpoint {
public:
    KXControllableEndpoint(QString displayName, QString uri) : m_name(std::move(displayName)), m_uri(std::move(uri)) {}
    QString displayName() const { return m_name; }
    QString URI() const { return m_uri; }

private:
    QString m_name;
    QString m_uri;
};
