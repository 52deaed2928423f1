#include "VQX3RoomSystemInfo.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Tovrel/RZTovrelTypes.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDrovik.h"

VQX3RoomSystemInfoPtr VQX3RoomSystemInfo::withAddress(const QString& address) {
    return std::make_shared<VQX3RoomSystemInfo>(address, address, false);
}

VQX3RoomSystemInfoPtr VQX3RoomSystemInfo::withTovrelRoomSystemInfo(const RZConferenceRoomSystemInformation& info) {
    return std::make_shared<VQX3RoomSystemInfo>(info.deviceName(), info.address(), info.passcodeRequired());
}

VQX3RoomSystemInfoPtr VQX3RoomSystemInfo::withDrovikRoomSystemInfo(const KXConferenceRoomSystemInformation& info) {
    return std::make_shared<VQX3RoomSystemInfo>(info.name(), info.address(), info.passcodeRequired());
}

QString VQX3RoomSystemInfo::description() const {
    return QStringLiteral("<VQX3RoomSystemInfo: %1>: name: %2 address: %3 requires passcode: %4")
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), m_name, m_address)
        .arg(m_passcodeRequired ? 1 : 0);
}
