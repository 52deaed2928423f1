#pragma once

#include <QString>

// A user name and password answered to a challenge.
class KXCredential {
public:
    KXCredential(QString username, QString password)
        : m_username(std::move(username)), m_password(std::move(password)) {}
    QString username() const { return m_username; }
    QString password() const { return m_password; }

private:
    QString m_username;
    QString m_password;
};
