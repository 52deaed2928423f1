#pragma once

#include <QString>

// One line appearance of the user: its own line or a bridged line of another owner.
class KXLineAppearance {
public:
    KXLineAppearance(qint64 lineId, QString lineOwnerAddress, bool bridged)
        : m_lineId(lineId), m_owner(std::move(lineOwnerAddress)), m_bridged(bridged) {}
    qint64 lineId() const { return m_lineId; }
    QString lineOwnerAddress() const { return m_owner; }
    bool isBridged() const { return m_bridged; }

private:
    qint64 m_lineId = 0;
    QString m_owner;
    bool m_bridged = false;
};
