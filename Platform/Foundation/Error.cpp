/*
 * Builds error values and their texts. A description given to the constructor is stored in the
 * user info, so it takes part in equality too.
 */
#include "Error.h"

Error::Error(QString domain, qint64 code, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo)) {}

Error::Error(QString domain, qint64 code, const QString& localizedDescription)
    : m_domain(std::move(domain)), m_code(code) {
    m_userInfo.insert(LocalizedDescriptionKey, localizedDescription);
}

QString Error::localizedDescription() const {
    // A missing key gives an empty string, so it is treated like an empty description.
    const QString text = m_userInfo.value(LocalizedDescriptionKey).toString();
    if (!text.isEmpty()) {
        return text;
    }
    // Domain "Net" with code 7 ends in "(Net error 7.)".
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
}

QString Error::description() const {
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(m_domain).arg(m_code).arg(localizedDescription());
}

bool Error::operator==(const Error& other) const {
    return m_domain == other.m_domain && m_code == other.m_code && m_userInfo == other.m_userInfo;
}
