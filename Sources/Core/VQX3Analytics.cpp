#include "VQX3Analytics.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/KXUAnalyticsTracker.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3AnalyticsEnum.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QStringList>

namespace {

void event(const QString& category, const QString& action, const QString& label, qint64 value = 0) {
    KXUAnalyticsTracker::sharedInstance().event(category, action, value, label);
}

// Sends the duration as whole milliseconds; a negative one is only logged.
void timing(const QString& category, const QString& name, double seconds, const QString& label,
            const char* negativeText = "[%@] Duration is negative: %f") {
    if (seconds < 0) {
        VQX3Log::warn(negativeText, VQX3Analytics::ClassName, seconds);
        return;
    }
    KXUAnalyticsTracker::sharedInstance().timing(category, name, static_cast<qint64>(seconds * 1000), label);
}

const QString Call = QStringLiteral("call");
const QString CallFeature = QStringLiteral("call_feature");
const QString Feature = QStringLiteral("feature");
const QString Sip = QStringLiteral("SIP");

} // namespace

QString VQX3Analytics::trackingIdentifier() {
    const QString stored = VQX3UserDefaultsUtil::googleAnalyticsTrackingID();
    if (!stored.isEmpty()) {
        return stored;
    }
    return Bundle::mainBundle().objectForInfoDictionaryKey(TrackingIdentifierInfoKey).toString();
}

void VQX3Analytics::initializeTracking() {
    KXUAnalyticsTracker& tracker = KXUAnalyticsTracker::sharedInstance();
    if (!tracker.initializeTracking(trackingIdentifier(), VQX3FileManager::supportDirectoryPath(), RequestTimeout,
                                    SendInterval, 1, 1, false)) {
        VQX3Log::info("[%@] Analytics tracking is not set up: no tracking identifier is configured", ClassName);
    }
    tracker.pause();
}

void VQX3Analytics::start() { KXUAnalyticsTracker::sharedInstance().start(); }

void VQX3Analytics::pause() { KXUAnalyticsTracker::sharedInstance().pause(); }

void VQX3Analytics::stop() { KXUAnalyticsTracker::sharedInstance().stop(); }

int VQX3Analytics::levelFromError(const Error* error) { return error ? 0 : 2; }

QString VQX3Analytics::labelFromError(const Error* error) {
    return error ? QStringLiteral("failed_") + VQX3AnalyticsEnum::stringFromKXErrorCode(error->code())
                 : QStringLiteral("successful");
}

QString VQX3Analytics::stringFromCallOrigination(qint64 origination) {
    static const QStringList places{
        QStringLiteral("dialpadCall"),    QStringLiteral("stagingArea"),      QStringLiteral("nexboardHistory"),
        QStringLiteral("contactsList"),   QStringLiteral("contactDetails"),   QStringLiteral("external"),
        QStringLiteral("recentsList"),    QStringLiteral("recentsDetails"),   QStringLiteral("visualVoicemail"),
        QStringLiteral("autodial"),       QStringLiteral("qibConversation"),  QStringLiteral("meetingsList"),
        QStringLiteral("meetingDetails"), QStringLiteral("nexboardMeetings"),
    };
    return origination >= 0 && origination < places.size() ? places.at(origination) : QString();
}

QString VQX3Analytics::audioKindFromDeviceType(int type) {
    switch (type) {
    case 2:
    case 3:
        return QStringLiteral("wiredAudio");
    case 4:
        return QStringLiteral("speakerAudio");
    case 5:
        return QStringLiteral("bluetoothAudio");
    case 0:
    case 1:
    case 6:
        return QStringLiteral("defaultAudio");
    default:
        return QString();
    }
}

namespace {

std::function<VQX3Analytics::CallContext()>& callContextProvider() {
    static SharedSlot<std::function<VQX3Analytics::CallContext()>> slot;
    return *slot;
}

} // namespace

void VQX3Analytics::setCallContextProvider(std::function<CallContext()> provider) {
    callContextProvider() = std::move(provider);
}

void VQX3Analytics::reportCallOrigination(qint64 origination) {
    const CallContext context = callContextProvider() ? callContextProvider()() : CallContext();
    // Extension to cellular ("QV900") joins the line modes with the call features.
    const QString lineMode = context.sharedControl ? QStringLiteral("SHARED") : QStringLiteral("VOIP");
    const QString audioKind = audioKindFromDeviceType(context.speakerDeviceType);
    // The tracker takes the custom dimensions by their index, from 1.
    QVariantMap dimensions;
    if (!audioKind.isEmpty()) {
        dimensions = {{QStringLiteral("1"), lineMode}, {QStringLiteral("2"), audioKind}};
    }
    KXUAnalyticsTracker::sharedInstance().event(Call, QStringLiteral("originateCall"), 0,
                                                stringFromCallOrigination(origination), {}, dimensions);
}

void VQX3Analytics::reportCallAccepted(qint64 acceptType) {
    event(Call, QStringLiteral("accepted"), VQX3AnalyticsEnum::stringFromCallAcceptType(acceptType));
}

void VQX3Analytics::reportCallIgnored() { event(Call, QStringLiteral("ignored"), QString()); }

void VQX3Analytics::reportCallEndReason(qint64 reason) {
    event(Call, QStringLiteral("callEnded"), VQX3AnalyticsEnum::stringFromEndCallReason(reason));
}

void VQX3Analytics::reportCallDidFail(const Error& error) {
    event(Call, QStringLiteral("callFailed"), VQX3AnalyticsEnum::stringFromKXErrorCode(error.code()));
}

void VQX3Analytics::reportNumberOfCalls(qint64 count) {
    event(Call, QStringLiteral("numberOfActiveCalls"), QString::number(count), count);
}

void VQX3Analytics::reportCallDuration(double seconds) {
    timing(Call, QStringLiteral("endCallDuration"), seconds, Sip);
}

void VQX3Analytics::reportRegistrationDuration(double seconds) {
    timing(Feature, QStringLiteral("durationOfRegistration"), seconds, Sip);
}

void VQX3Analytics::reportTimeSinceLastRegistration(double seconds) {
    timing(Feature, QStringLiteral("timeSinceLastLogin"), seconds, Sip, "[%@] Time is negative: %f");
}

void VQX3Analytics::reportMidCallFeature(qint64 feature) {
    static const QStringList labels{QStringLiteral("hold"), QStringLiteral("transfer"), QStringLiteral("conference")};
    event(Feature, QStringLiteral("midCallFeature"),
          feature >= 0 && feature < labels.size() ? labels.at(feature) : QString());
}

void VQX3Analytics::reportTransferCallResult(const Error* error) {
    event(CallFeature, QStringLiteral("transferCall_result"), labelFromError(error));
}

void VQX3Analytics::reportMergeCallResult(const Error* error) {
    event(CallFeature, QStringLiteral("mergeCall_result"), labelFromError(error));
}

void VQX3Analytics::reportHoldCallResult(const Error* error) {
    event(CallFeature, QStringLiteral("holdCall_result"), labelFromError(error));
}

void VQX3Analytics::reportUnholdCallResult(const Error* error) {
    event(CallFeature, QStringLiteral("unholdCall_result"), labelFromError(error));
}

void VQX3Analytics::reportAutoConfigurationResult(const Error* error, bool authenticationRequired) {
    QString label = labelFromError(error);
    if (authenticationRequired) {
        label += QStringLiteral("_authReq");
    }
    event(QStringLiteral("configuration"), QStringLiteral("autoConfigAttempt"), label);
}

void VQX3Analytics::reportRunningEvent(double seconds) {
    KXUAnalyticsTracker::sharedInstance().timing(QStringLiteral("application"), QStringLiteral("runningTime"),
                                                 static_cast<qint64>(seconds), QString());
}
