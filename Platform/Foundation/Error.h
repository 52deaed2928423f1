#pragma once

#include <QString>
#include <QVariantMap>

// An error as every layer reports it: a domain, an integer code, and user info
// that may carry the producer's own localised description.
class Error {
public:
    inline static const QString LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
    inline static const QString UnderlyingErrorKey = QStringLiteral("NSUnderlyingError");

    Error() = default;
    Error(QString domain, qint64 code, QVariantMap userInfo = {});
    Error(QString domain, qint64 code, const QString& localizedDescription);

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    // The producer's description, or a generic sentence naming domain and code.
    QString localizedDescription() const;
    // "Error Domain=%@ Code=%ld \"%@\"", as log lines print errors.
    QString description() const;

    bool operator==(const Error& other) const;

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
};
