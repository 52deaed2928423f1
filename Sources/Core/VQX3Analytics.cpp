#include "VQX3Analytics.h"

#include "Platform/Desktop/CrashCapture.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/KXUAnalyticsTracker.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Core/VQX3AnalyticsCrashParser.h"
#include "Sources/Core/VQX3AnalyticsEnum.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr int LevelOrdinary = 2;
constexpr int LevelFailure = 0;

void event(int level, const QString& category, const QString& action, const QString& label,
           const QVariant& value = QVariant()) {
    KXUAnalyticsTracker::sharedInstance().event(level, category, action, value, label);
}

void event(const QString& category, const QString& action, const QString& label, const QVariant& value = QVariant()) {
    event(LevelOrdinary, category, action, label, value);
}

// Sends the duration as whole milliseconds; a negative one is only logged.
void timing(int level, const QString& category, const QString& name, double seconds, const QString& label,
            const char* negativeText = "[%@] Duration is negative: %f") {
    if (seconds < 0) {
        VQX3Log::warn(negativeText, VQX3Analytics::ClassName, seconds);
        return;
    }
    KXUAnalyticsTracker::sharedInstance().timing(level, category, name,
                                                 static_cast<quint64>(static_cast<qint64>(seconds * 1000)), label);
}

void timing(const QString& category, const QString& name, double seconds, const QString& label,
            const char* negativeText = "[%@] Duration is negative: %f") {
    timing(LevelOrdinary, category, name, seconds, label, negativeText);
}

const QString Call = QStringLiteral("call");
const QString CallFeature = QStringLiteral("call_feature");
const QString Feature = QStringLiteral("feature");
const QString ErrorCategory = QStringLiteral("error");
const QString Configuration = QStringLiteral("configuration");
const QString Sip = QStringLiteral("SIP");
const QString EnterpriseContacts = QStringLiteral("enterpriseContacts");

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

int VQX3Analytics::levelFromError(const Error* error) { return error ? LevelFailure : LevelOrdinary; }

QString VQX3Analytics::errorCodeName(const Error& error) {
    if (error.domain() == KXErrorDomain) {
        return VQX3AnalyticsEnum::stringFromKXErrorCode(error.code());
    }
    return error.domain() + QLatin1Char('_') + QString::number(error.code());
}

QString VQX3Analytics::labelFromError(const Error* error) {
    return error ? QStringLiteral("failed_") + errorCodeName(*error) : QStringLiteral("successful");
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

std::shared_ptr<VQX3Analytics::CallContextSource>& callContextSource() {
    static SharedSlot<std::shared_ptr<VQX3Analytics::CallContextSource>> slot;
    return *slot;
}

} // namespace

void VQX3Analytics::installCallContextSource(std::shared_ptr<CallContextSource> source) {
    callContextSource() = std::move(source);
}

void VQX3Analytics::reportCallOrigination(qint64 origination) {
    const auto& source = callContextSource();
    const CallContext context = source ? source->callContext() : CallContext();
    QString lineMode = QStringLiteral("VOIP");
    if (context.sharedControl) {
        lineMode = QStringLiteral("SHARED");
    } else if (context.extensionToCellular) {
        lineMode = QStringLiteral("QV900");
    }
    const QString audioKind = audioKindFromDeviceType(context.speakerDeviceType);
    // Without an audio kind the event goes without any dimension.
    QStringList dimensions;
    if (!audioKind.isEmpty()) {
        dimensions = {lineMode, audioKind};
    }
    const QString place = stringFromCallOrigination(origination);
    KXUAnalyticsTracker::sharedInstance().event(LevelOrdinary, Call, QStringLiteral("originateCall"), QVariant(),
                                                place.isEmpty() ? QString() : place, {}, dimensions);
}

void VQX3Analytics::reportCallAccepted(qint64 acceptType) {
    event(Call, QStringLiteral("accepted"), VQX3AnalyticsEnum::stringFromCallAcceptType(acceptType));
}

void VQX3Analytics::reportCallIgnored() { event(Call, QStringLiteral("ignored"), QString()); }

void VQX3Analytics::reportCallEndReason(qint64 reason) {
    event(Call, QStringLiteral("callEnded"), VQX3AnalyticsEnum::stringFromEndCallReason(reason));
}

void VQX3Analytics::reportCallDidFail(const Error& error) {
    event(LevelFailure, Call, QStringLiteral("callFailed"), errorCodeName(error));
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
    event(levelFromError(error), CallFeature, QStringLiteral("transferCall_result"), labelFromError(error));
}

void VQX3Analytics::reportMergeCallResult(const Error* error) {
    event(levelFromError(error), CallFeature, QStringLiteral("mergeCall_result"), labelFromError(error));
}

void VQX3Analytics::reportHoldCallResult(const Error* error) {
    event(levelFromError(error), CallFeature, QStringLiteral("holdCall_result"), labelFromError(error));
}

void VQX3Analytics::reportUnholdCallResult(const Error* error) {
    event(levelFromError(error), CallFeature, QStringLiteral("unholdCall_result"), labelFromError(error));
}

void VQX3Analytics::reportParkCallResult(const Error* error) {
    event(levelFromError(error), CallFeature, QStringLiteral("parkCall_result"), labelFromError(error));
}

void VQX3Analytics::reportUnparkCallResult(const Error* error) {
    event(levelFromError(error), CallFeature, QStringLiteral("unparkCall_result"), labelFromError(error));
}

void VQX3Analytics::reportExtendCallResult(const Error* error) {
    event(levelFromError(error), CallFeature, QStringLiteral("extendCall_result"), labelFromError(error));
}

void VQX3Analytics::reportPickupCallResult(const Error* error) {
    event(levelFromError(error), CallFeature, QStringLiteral("pickupCall_result"), labelFromError(error));
}

void VQX3Analytics::reportQIBMesssageSendResult(const Error* error) {
    event(levelFromError(error), QStringLiteral("messaging"), QStringLiteral("sendMessage"), labelFromError(error));
}

void VQX3Analytics::reportServiceUnavailable(const Error& error) {
    event(LevelFailure, ErrorCategory, QStringLiteral("serviceUnavailable"), errorCodeName(error));
}

void VQX3Analytics::reportServiceUnavailableDuration(double seconds) {
    timing(LevelFailure, ErrorCategory, QStringLiteral("serviceUnavailable"), seconds,
           QStringLiteral("durationOfWarningTriangle"));
}

void VQX3Analytics::reportEWSErrorNotifcationType(qint64 type) {
    event(LevelFailure, ErrorCategory, QStringLiteral("ewsError"),
          VQX3AnalyticsEnum::stringFromVQX3EwsErrorNotificationType(type));
}

void VQX3Analytics::reportCollaboration() { event(Feature, QStringLiteral("initiateWebCollab"), QString()); }

namespace {

// The last sent directory-search events of the local and the enterprise contacts.
struct VQX3AnalyticsSearchThrottle {
    QDateTime lastSent[2];
};

VQX3AnalyticsSearchThrottle& searchThrottle() {
    static SharedSlot<VQX3AnalyticsSearchThrottle> slot;
    return *slot;
}

} // namespace

void VQX3Analytics::reportContactsSearch(qint64 location) {
    if (location == 0 || location == 1) {
        QDateTime& last = searchThrottle().lastSent[location];
        const QDateTime now = Clock::current().now();
        if (last.isValid() && std::abs(last.msecsTo(now)) <= 3000) {
            return;
        }
        last = now;
    }
    event(Feature, QStringLiteral("directorySearch"), VQX3AnalyticsEnum::stringFromSearchLocation(location));
}

void VQX3Analytics::reportEnterpriseContactsSearchDuration(double seconds) {
    timing(Feature, QStringLiteral("directorySearchDuration"), seconds, EnterpriseContacts);
}

void VQX3Analytics::reportEnterpriseContactsSearchCanceledAfterDuration(double seconds) {
    timing(Feature, QStringLiteral("cancelDirectorySearchDuration"), seconds, EnterpriseContacts);
}

void VQX3Analytics::reportContactsSearchDidFail(qint64 location, const Error& error) {
    event(LevelFailure, Feature, QStringLiteral("directorySearchFailed"),
          VQX3AnalyticsEnum::stringFromSearchLocation(location) + QLatin1Char('_') + errorCodeName(error));
}

void VQX3Analytics::reportEnableFeatureResult(qint64 feature, bool enable, const Error* error) {
    // The level follows the outcome: a success is not counted as a failure.
    event(levelFromError(error), Feature,
          VQX3AnalyticsEnum::stringFromFeature(feature) +
              (enable ? QStringLiteral("_Enable_result") : QStringLiteral("_Disable_result")),
          labelFromError(error));
}

void VQX3Analytics::reportEWSEnabled(bool enabled) {
    event(Configuration, QStringLiteral("ewsEnabled"), enabled ? QStringLiteral("on") : QStringLiteral("off"));
}

void VQX3Analytics::reportEWSDomainConfigured(bool configured) {
    event(Configuration, QStringLiteral("ewsDomainConfigured"),
          configured ? QStringLiteral("yes") : QStringLiteral("no"));
}

void VQX3Analytics::reportEWSServerConfigured(bool configured) {
    event(Configuration, QStringLiteral("ewsServerConfigured"),
          configured ? QStringLiteral("yes") : QStringLiteral("no"));
}

QString VQX3Analytics::contactCountBucket(qint64 count) {
    if (count <= 0) {
        return QStringLiteral("0");
    }
    if (count >= 100000) {
        return QStringLiteral("100K +");
    }
    qint64 low = 1;
    while (count >= low * 10) {
        low *= 10;
    }
    return QStringLiteral("%1-%2").arg(low).arg(low * 10 - 1);
}

void VQX3Analytics::reportNumberOfContacts(qint64 kind, qint64 count) {
    static const QStringList actions{QStringLiteral("localContacts"), QStringLiteral("enterpriseContacts"),
                                     QStringLiteral("nativeTotalContacts")};
    event(QStringLiteral("contacts"), kind >= 0 && kind < actions.size() ? actions.at(kind) : QString(),
          contactCountBucket(count), count);
}

void VQX3Analytics::reportCrash(const CrashReport& report) {
    VQX3AnalyticsCrashParser parser(report);
    KXUAnalyticsTracker::sharedInstance().exception(parser.crashDescription(), true);
}

void VQX3Analytics::reportAutoConfigurationResult(const Error* error, bool authenticationRequired) {
    QString label = labelFromError(error);
    if (authenticationRequired) {
        label += QStringLiteral("_authReq");
    }
    event(levelFromError(error), Configuration, QStringLiteral("autoConfigAttempt"), label);
}

void VQX3Analytics::reportRunningEvent(double seconds) {
    // The running time goes in seconds, as a floating-point number.
    KXUAnalyticsTracker::sharedInstance().timing(LevelOrdinary, QStringLiteral("application"),
                                                 QStringLiteral("runningTime"), seconds, QString());
}
