/*
 * Turns a runtime call-state event into a value object that can be kept after the event, and
 * formats it for the log.
 */
#include "VQX3PlantronicsCallStatusChangeInfo.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Headset/SpokesRuntime.h"

VQX3PlantronicsCallStatusChangeInfo
VQX3PlantronicsCallStatusChangeInfo::statusChangeInfoWithCallStateEvent(const CallStateEventArgs& args) {
    // The ids and the conference flag are copied out by value, so the result holds no reference to
    // args.
    const VQX3EnhancedAudioDeviceCallInfo callInfo(static_cast<qint64>(args.call.callId),
                                                   static_cast<qint64>(args.call.conferenceId), args.call.inConference);
    return VQX3PlantronicsCallStatusChangeInfo(args.callState, args.kind, callInfo);
}

QString VQX3PlantronicsCallStatusChangeInfo::description() const {
    return cocoaFormat(QStringLiteral("%@: new call state: %d change kind: %d call info: %@"), ClassName, m_callState,
                       m_kind, m_callInfo.description());
}
