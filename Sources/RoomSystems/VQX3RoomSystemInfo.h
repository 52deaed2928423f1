#pragma once

#include <QString>

#include <memory>

class KXConferenceRoomSystemInformation;
class RZConferenceRoomSystemInformation;

// One room system: the name shown, the address connected to, and whether the
// transport said it wants a PIN (kept and logged, never acted on). Records are
// compared by identity.
class VQX3RoomSystemInfo {
public:
    VQX3RoomSystemInfo(QString name, QString address, bool passcodeRequired)
        : m_name(std::move(name)), m_address(std::move(address)), m_passcodeRequired(passcodeRequired) {}
    // An address typed by the user: named after itself, no PIN announced.
    static std::shared_ptr<VQX3RoomSystemInfo> withAddress(const QString& address);
    static std::shared_ptr<VQX3RoomSystemInfo> withTovrelRoomSystemInfo(const RZConferenceRoomSystemInformation& info);
    static std::shared_ptr<VQX3RoomSystemInfo> withDrovikRoomSystemInfo(const KXConferenceRoomSystemInformation& info);

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString address() const { return m_address; }
    bool passcodeRequired() const { return m_passcodeRequired; }
    QString description() const;

private:
    QString m_name;
    QString m_address;
    bool m_passcodeRequired = false;
};

using VQX3RoomSystemInfoPtr = std::shared_ptr<VQX3RoomSystemInfo>;

// One row of the room-system list: a room system, or a placeholder without one.
class VQX3RoomSystemInfoViewModel {
public:
    explicit VQX3RoomSystemInfoViewModel(VQX3RoomSystemInfoPtr info)
        : m_title(info ? info->name() : QString()), m_enabled(true), m_underlyingObject(std::move(info)) {}
    VQX3RoomSystemInfoViewModel(QString title, bool enabled) : m_title(std::move(title)), m_enabled(enabled) {}

    QString title() const { return m_title; }
    bool enabled() const { return m_enabled; }
    VQX3RoomSystemInfoPtr underlyingObject() const { return m_underlyingObject; }

private:
    QString m_title;
    bool m_enabled = true;
    VQX3RoomSystemInfoPtr m_underlyingObject;
};
