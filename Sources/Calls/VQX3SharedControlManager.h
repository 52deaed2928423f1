#pragma once

#include <QString>

inline const QString VQX3SharedControlManagerDidConnectToEndpointNotification =
    QStringLiteral("VQX3SharedControlManagerDidConnectToEndpointNotification");
inline const QString VQX3SharedControlManagerDidFailToConnectToEndpointNotification =
    QStringLiteral("VQX3SharedControlManagerDidFailToConnectToEndpointNotification");

// Desk-phone shared control of the signed-in user: whether calls are controlled on
// the desk phone in place of this computer.
class VQX3SharedControlManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SharedControlManager");
    // The local preferences' shared-control mode that puts calls on the desk phone.
    static constexpr quint64 DeskPhoneMode = 1;

    // True when the current local preferences put calls on the desk phone.
    bool isSharedControlEnabled() const;
    // True while the desk phone is connected and under this client's control.
    bool isConnectedToEndpoint() const { return m_connectedToEndpoint; }

private:
    bool m_connectedToEndpoint = false;
};
