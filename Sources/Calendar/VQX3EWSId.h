#pragma once

#include <QHash>
#include <QString>

#include <optional>

// An item or folder identifier of the calendar server; equal when both texts are.
class VQX3EWSId {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSId");

    // Nothing (with the invalid-parameter line) for a missing or empty Id.
    static std::optional<VQX3EWSId> make(const QString& Id, const QString& changeKey);

    const QString& Id() const { return m_Id; }
    const QString& changeKey() const { return m_changeKey; }
    bool operator==(const VQX3EWSId& other) const { return m_Id == other.m_Id && m_changeKey == other.m_changeKey; }
    QString description() const;

private:
    VQX3EWSId(QString Id, QString changeKey) : m_Id(std::move(Id)), m_changeKey(std::move(changeKey)) {}
    QString m_Id;
    QString m_changeKey;
};

inline size_t qHash(const VQX3EWSId& identifier, size_t seed = 0) {
    return qHash(identifier.Id(), seed) ^ qHash(identifier.changeKey(), seed);
}
