#include "VQX3IncomingCallFeatureSet.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"

void VQX3IncomingCallFeatureSet::updateFeatureStatus(const std::shared_ptr<KXFeatureStatusParameters>& status,
                                                     bool available) {
    if (!status) {
        return;
    }
    setFeature(VQX3CallFeature(available, status->status() == KXFeatureStatus::On, status->destination()),
               status->featureType());
}

void VQX3IncomingCallFeatureSet::setFeature(const VQX3CallFeature& feature, int type) {
    switch (type) {
    case 1:
        m_sendAllCalls = feature;
        break;
    case 2:
        m_forwardAll = feature;
        break;
    case 3:
        m_forwardBusyNoAnswer = feature;
        break;
    case 18:
        m_enhancedForward = feature;
        break;
    default:
        VQX3Log::error("[%@] no feature found for type: %d", ClassName, type);
        break;
    }
}

const VQX3CallFeature* VQX3IncomingCallFeatureSet::featureForType(int type) const {
    switch (type) {
    case 1:
        return &m_sendAllCalls;
    case 2:
        return &m_forwardAll;
    case 3:
        return &m_forwardBusyNoAnswer;
    case 18:
        return &m_enhancedForward;
    default:
        return nullptr;
    }
}

QString VQX3IncomingCallFeatureSet::description() const {
    const auto state = [](const VQX3CallFeature& f) {
        return QStringLiteral("%1/%2").arg(f.available() ? "available" : "unavailable", f.enabled() ? "on" : "off");
    };
    // Destinations stay out of the text: it goes to log files.
    return QStringLiteral("<%1 extension: %2, sendAll: %3, forwardAll: %4, forwardBusyNoAnswer: %5, enhanced: %6>")
        .arg(ClassName, m_extension, state(m_sendAllCalls), state(m_forwardAll), state(m_forwardBusyNoAnswer),
             state(m_enhancedForward));
}
