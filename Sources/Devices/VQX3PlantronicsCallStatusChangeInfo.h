#pragma once

#include "VQX3EnhancedAudioDeviceCallInfo.h"

#include <QString>

#include <cstdint>

struct CallStateEventArgs;

// One call-state event of the headset runtime, read while the runtime's call lasts.
// The call info carries the runtime's own 32-bit call ids, sign-extended.
class VQX3PlantronicsCallStatusChangeInfo {
public:
    inline static const QString ClassName = QStringLiteral("VQX3PlantronicsCallStatusChangeInfo");

    VQX3PlantronicsCallStatusChangeInfo() = default;
    VQX3PlantronicsCallStatusChangeInfo(std::int32_t callState, std::int32_t kind,
                                        const VQX3EnhancedAudioDeviceCallInfo& callInfo)
        : m_callState(callState), m_kind(kind), m_callInfo(callInfo) {}
    static VQX3PlantronicsCallStatusChangeInfo statusChangeInfoWithCallStateEvent(const CallStateEventArgs& args);

    std::int32_t callState() const { return m_callState; }
    std::int32_t kind() const { return m_kind; }
    const VQX3EnhancedAudioDeviceCallInfo& callInfo() const { return m_callInfo; }
    QString description() const;

private:
    std::int32_t m_callState = 0;
    std::int32_t m_kind = 0;
    VQX3EnhancedAudioDeviceCallInfo m_callInfo;
};
