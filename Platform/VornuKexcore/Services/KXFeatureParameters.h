#pragma once

#include <QString>

// Names one feature button: its type, whose extension it serves, and its hunt group.
class KXFeatureParameters {
public:
    KXFeatureParameters(int featureType, QString ownerExtension, QString huntGroupNumber)
        : m_type(featureType), m_owner(std::move(ownerExtension)), m_huntGroup(std::move(huntGroupNumber)) {}
    int featureType() const { return m_type; }
    QString ownerExtension() const { return m_owner; }
    QString huntGroupNumber() const { return m_huntGroup; }

private:
    int m_type = 0;
    QString m_owner;
    QString m_huntGroup;
};
