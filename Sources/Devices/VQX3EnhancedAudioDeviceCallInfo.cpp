/*
 * Turns a call's identity into the runtime's own call record and into a line for the log.
 */
#include "VQX3EnhancedAudioDeviceCallInfo.h"

#include "VQX3PlantronicsCall.h"

#include "Platform/Foundation/CocoaFormat.h"

std::unique_ptr<VQX3PlantronicsCall> VQX3EnhancedAudioDeviceCallInfo::plantronicsCall() const {
    auto call = std::make_unique<VQX3PlantronicsCall>();
    // The mask keeps the low 32 bits and the casts reinterpret them as signed, so 4294967303
    // becomes 7 and 4294967295 becomes -1.
    call->setID(static_cast<std::int32_t>(static_cast<quint32>(m_identifier & 0xffffffff)));
    call->setConferenceID(static_cast<std::int32_t>(static_cast<quint32>(m_conferenceID & 0xffffffff)));
    call->setInConference(m_isConference);
    return call;
}

QString VQX3EnhancedAudioDeviceCallInfo::description() const {
    return cocoaFormat(QStringLiteral("%@: call id: '%ld', conference id: '%ld', is conference: '%d'"), ClassName,
                       m_identifier, m_conferenceID, m_isConference ? 1 : 0);
}
