#pragma once

#include <QString>

#include <memory>

// A microphone or speaker as the SDK lists it. The same device keeps the same object
// (and the same guid) across successive lists.
class KXAudioDevice {
public:
    KXAudioDevice(QString name, QString guid, int type, bool builtIn)
        : m_name(std::move(name)), m_guid(std::move(guid)), m_type(type), m_builtIn(builtIn) {}
    virtual ~KXAudioDevice() = default;

    QString name() const { return m_name; }
    QString guid() const { return m_guid; }
    // The transport: 2 and 3 wired, 4 built-in, 5 Bluetooth, 0 unknown.
    int type() const { return m_type; }
    bool isBuiltIn() const { return m_builtIn; }
    bool isEqual(const std::shared_ptr<KXAudioDevice>& other) const { return other && other->m_guid == m_guid; }

private:
    QString m_name;
    QString m_guid;
    int m_type = 0;
    bool m_builtIn = false;
};
