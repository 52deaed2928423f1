#pragma once

#include <QString>

// Names one feature button: its type, whose extension it serves, and its hunt group.
class KXFeatureParameters {
public:
    KXFeatureParameters(int featureType, QString ownerExtension, int huntGroupNumber)
        : m_type(featureType), m_owner(std::move(ownerExtension)), m_huntGroup(huntGroupNumber) {}
    int featureType() const { return m_type; }
    QString ownerExtension() const { return m_owner; }
    int huntGroupNumber() const { return m_huntGroup; }

private:
    int m_type = 0;
    QString m_owner;
    int m_huntGroup = 0;
};
