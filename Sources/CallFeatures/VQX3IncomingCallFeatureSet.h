#pragma once

#include "VQX3CallFeature.h"

#include <QString>

#include <memory>

class KXFeatureStatusParameters;

// The four incoming-call features of one extension: send all calls, forwarding of all
// calls, forwarding when busy or not answered, enhanced forwarding.
class VQX3IncomingCallFeatureSet {
public:
    inline static const QString ClassName = QStringLiteral("VQX3IncomingCallFeatureSet");

    explicit VQX3IncomingCallFeatureSet(QString extension) : m_extension(std::move(extension)) {}

    QString extension() const { return m_extension; }
    // Stores the status's feature (on when its status is 1) under its type.
    void updateFeatureStatus(const std::shared_ptr<KXFeatureStatusParameters>& status, bool available);
    // Types 1, 2, 3 and 18; any other type changes nothing and is logged.
    void setFeature(const VQX3CallFeature& feature, int type);
    // The feature of a type, or nothing for a type the set does not hold.
    const VQX3CallFeature* featureForType(int type) const;

    const VQX3CallFeature& sendAllCallsFeature() const { return m_sendAllCalls; }
    void setSendAllCallsFeature(const VQX3CallFeature& f) { m_sendAllCalls = f; }
    const VQX3CallFeature& forwardAllCallsFeature() const { return m_forwardAll; }
    void setForwardAllCallsFeature(const VQX3CallFeature& f) { m_forwardAll = f; }
    const VQX3CallFeature& forwardBusyNoAnswerCallsFeature() const { return m_forwardBusyNoAnswer; }
    void setForwardBusyNoAnswerCallsFeature(const VQX3CallFeature& f) { m_forwardBusyNoAnswer = f; }
    const VQX3CallFeature& enhancedForwardCallsFeature() const { return m_enhancedForward; }
    void setEnhancedForwardCallsFeature(const VQX3CallFeature& f) { m_enhancedForward = f; }

    QString description() const;

private:
    QString m_extension;
    VQX3CallFeature m_sendAllCalls;
    VQX3CallFeature m_forwardAll;
    VQX3CallFeature m_forwardBusyNoAnswer;
    VQX3CallFeature m_enhancedForward;
};
