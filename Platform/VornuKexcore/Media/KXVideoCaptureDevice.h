/*
 * Carries a camera's name, identifier and simulated flag, all set at construction; the flag
 * decides which way the capturer runs it.
 */
#pragma once

#include <QString>

#include <memory>

// A camera as the capturer lists it.
class KXVideoCaptureDevice {
public:
    KXVideoCaptureDevice(QString localizedName, QString uniqueID, bool simulated = false)
        : m_name(std::move(localizedName)), m_id(std::move(uniqueID)), m_simulated(simulated) {}

    QString localizedName() const { return m_name; }
    QString uniqueID() const { return m_id; }
    bool isSimulated() const { return m_simulated; }
    // Only the identifier counts, so objects with different names can be equal; null equals
    // nothing.
    bool isEqual(const std::shared_ptr<KXVideoCaptureDevice>& other) const { return other && other->m_id == m_id; }

private:
    QString m_name;
    QString m_id;
    bool m_simulated = false;
};
