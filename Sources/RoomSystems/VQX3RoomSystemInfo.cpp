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
    const QString object = QStringLiteral("<VQX3RoomSystemInfo: 0x%1>").arg(reinterpret_cast<quintptr>(this), 0, 16);
    return cocoaFormat(QStringLiteral("%@: name: %@ address: %@ requires passcode: %d"), object, m_name, m_address,
                       m_passcodeRequired ? 1 : 0);
}
