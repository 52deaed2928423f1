/*
 * Sends call pickup requests to the feature service and turns the server's pickup alert reports
 * into notifications or a ring tone. Each request wraps the caller's completion in a handler that
 * holds the manager weakly, and the same handler answers when there is no service. Alert reports
 * update the set of ringing calls, a counter and a dictionary describing the current alert; the
 * dictionary is sent with the alerting notifications, remembers the tone to stop, and lets a
 * running alert be presented again. The report that ends the alert resets all of this, so the next
 * one starts fresh.
 */
#include "VQX3CallFeatureManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXCallPickupAlertArgs.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Devices/VQX3AudioHelper.h"

namespace {

// These values are stored in the alert dictionary under VQX3PickupAlertingCallbackTypeKey and read
// back in didIgnoreAllAlertingCalls. 0 is kept free to mean "no type", which is also what a
// missing dictionary entry reads as.
constexpr int CallbackWithDetails = 3;
constexpr int CallbackRingOnly = 2;
constexpr int CallbackWithoutDetails = 1;
// A ring type that asks for no tone.
constexpr qint64 SilentRingType = 5;

// One ringing call of the alert: the server's id for it, or its details when the
// server names none.
QString alertingCallKey(const KXCallPickupAlertArgs& args) {
    // The "id:" prefix keeps keys made from an id apart from keys made from details.
    if (!args.alertingCallId.isEmpty()) {
        return QStringLiteral("id:") + args.alertingCallId;
    }
    // The separator stops neighbouring fields from running together: name "Ann1" with number "2"
    // and name "Ann" with number "12" give different keys. Calls with neither id nor details all
    // share one key and so count as a single call.
    return QStringList{args.callingName, args.callingNumber, args.calledName, args.calledNumber}.join(QChar(0x1f));
}

} // namespace

// --- Pickup requests ------------------------------------------------------------------------------

void VQX3CallFeatureManager::pickupGroupCallWithCompletionHandler(Completion completion) {
    // The answer can arrive after the manager is gone, so the handler holds it weakly; a shared
    // pointer here would keep the manager alive until the server answers.
    std::weak_ptr<VQX3CallFeatureManager> weak = weak_from_this();
    auto done = [weak, completion = std::move(completion)](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            if (completion) {
                completion(ownerGoneError());
            }
            return;
        }
        if (error) {
            VQX3Log::error("[%@] PickupGroupCallWithCompletionHandler error '%@'.. { Called from: %@ }", ClassName,
                           error->description(), self->description());
        } else {
            VQX3Log::debug("[%@] PickupGroupCallWithCompletionHandler success.. { Called from: %@ }", ClassName,
                           self->description());
        }
        // Runs on failure as well as success, and before the caller's completion. It only silences
        // the tone: the recorded calls and the counter stay until a report that the alert ended.
        // The other two pickup requests do not touch the tone.
        self->stopPickupAlerting();
        if (completion) {
            completion(error);
        }
    };
    // Without a service the completion runs synchronously, before this method returns.
    if (!m_service) {
        done(noServiceError());
        return;
    }
    m_service->pickupGroupCallWithCompletionHandler(done);
}

void VQX3CallFeatureManager::pickupCallForGroup(int groupNumber, Completion completion) {
    std::weak_ptr<VQX3CallFeatureManager> weak = weak_from_this();
    auto done = [weak, groupNumber, completion = std::move(completion)](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            if (completion) {
                completion(ownerGoneError());
            }
            return;
        }
        if (error) {
            VQX3Log::error("[%@] PickupCallForGroup '%lu' error '%@'.. { Called from: %@ }", ClassName,
                           qint64(groupNumber), error->description(), self->description());
        } else {
            VQX3Log::debug("[%@] PickupCallForGroup '%lu' success.. { Called from: %@ }", ClassName,
                           qint64(groupNumber), self->description());
        }
        if (completion) {
            completion(error);
        }
    };
    if (!m_service) {
        done(noServiceError());
        return;
    }
    m_service->pickupCallForGroup(groupNumber, done);
}

void VQX3CallFeatureManager::pickupCallAtExtension(const QString& extension, Completion completion) {
    std::weak_ptr<VQX3CallFeatureManager> weak = weak_from_this();
    auto done = [weak, completion = std::move(completion)](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            if (completion) {
                completion(ownerGoneError());
            }
            return;
        }
        if (error) {
            VQX3Log::error("[%@] pickupCallAtExtension, error = %@", ClassName, error->description());
        } else {
            VQX3Log::debug("[%@] pickupCallAtExtension, call has been picked up successfully", ClassName);
        }
        if (completion) {
            completion(error);
        }
        // Reported after the caller has its answer, for success (null) and failure alike,
        // including the failure for a missing service. Nothing is reported when the manager is
        // gone.
        VQX3Analytics::reportPickupCallResult(error ? &*error : nullptr);
    };
    if (!m_service) {
        done(noServiceError());
        return;
    }
    m_service->pickupCallAtExtension(extension.trimmed(), done);
}

// --- The pickup alert ---------------------------------------------------------------------------------

int VQX3CallFeatureManager::callbackTypeForFeatureParams(const std::shared_ptr<KXCallPickupAlertArgs>& args) {
    // The order of the checks sets the priority: any one non-empty name or number wins over the
    // ringer, and the ringer wins over the plain enhanced alert. Arguments with a calling number
    // and the ringer on therefore give CallbackWithDetails, and no tone is started for them.
    if (!args) {
        return 0;
    }
    if (!args->callingName.isEmpty() || !args->callingNumber.isEmpty() || !args->calledName.isEmpty() ||
        !args->calledNumber.isEmpty()) {
        return CallbackWithDetails;
    }
    if (args->pickupRingerOn) {
        return CallbackRingOnly;
    }
    if (args->enhancedPickupAlertOn) {
        return CallbackWithoutDetails;
    }
    return 0;
}

int VQX3CallFeatureManager::pickupToneForRing(qint64 ringPattern, qint64 ringType) {
    static const int tones[2][4] = {{7, 8, 9, 6}, {11, 12, 13, 10}};
    // The bounds keep both table indexes valid: patterns 1 to 2 pick the row, ring types 6 to 9
    // the column. Pattern 2 with type 6 reads tones[1][0], which is 11; pattern 1 with type 9
    // reads tones[0][3], which is 6.
    if (ringPattern < 1 || ringPattern > 2 || ringType < 6 || ringType > 9) {
        return 0;
    }
    return tones[ringPattern - 1][ringType - 6];
}

void VQX3CallFeatureManager::toogleAudio(bool on, qint64 ringPattern, qint64 ringType) {
    VQX3Log::info("[%@] toogleAudio:ringPattern:ringType:, flag = %hhd, ringPattern = %ld, ringType = %ld", ClassName,
                  on, ringPattern, ringType);
    if (on) {
        const int tone = pickupToneForRing(ringPattern, ringType);
        if (tone == 0) {
            VQX3Log::info("[%@] unhandled ringType = %ld, ringPattern = %ld", ClassName, ringType, ringPattern);
        }
        // Remembered because the stopping path gets no usable pattern or type and must name the
        // tone that was started.
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingRingAudioToneKey, tone);
        m_sounds.start(tone);
        return;
    }
    // Uses the remembered tone and ignores the pattern and type passed in, which is why
    // stopPickupAlerting can pass zeros.
    m_sounds.stop(m_pickupAlertingDictionary.value(VQX3PickupAlertingRingAudioToneKey, 0).toInt());
}

void VQX3CallFeatureManager::stopPickupAlerting() { toogleAudio(false, 0, 0); }

void VQX3CallFeatureManager::dismissPickupAlert() {
    // Holds back the announcement of a single call until the alert ends. Calls are still recorded
    // meanwhile, and a second one ringing at the same time is announced despite the dismissal.
    m_pickupAlertDismissed = true;
    stopPickupAlerting();
}

void VQX3CallFeatureManager::dismisCallPickupNotification() {
    // Must come before the dictionary is cleared, since the tone to stop is looked up there.
    stopPickupAlerting();
    m_callPickupAlertsCounter = 0;
    m_pickupAlertDismissed = false;
    m_alertingCalls.clear();
    NotificationCenter::defaultCenter().post(VQX3CallFeatureCallPickupStoppedAlertingNotification,
                                             qint64(GroupCallPickup), m_pickupAlertingDictionary);
    // Cleared only after the post, so that the notification still carries the details of the alert
    // that ended.
    m_pickupAlertingDictionary.clear();
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeCallPickupAlertStatus(const Service&, const Status& status) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("callFeatureService:didChangeCallPickupAlertStatus:"));
    if (!status) {
        return;
    }
    const bool alerting = status->status() == KXFeatureStatus::Alerting;
    // The flag and the notification below follow reports of whatever feature type arrives; only
    // group pickup goes on to drive the alert.
    m_callPickUpStatusAlerting = alerting;
    NotificationCenter::defaultCenter().post(VQX3CallFeatureDidChangeCallPickupAlertStatusNotification,
                                             qint64(status->featureType()),
                                             {{CallPickupAlertStatusNotificationKey, QVariant::fromValue(status)}});
    if (status->featureType() != GroupCallPickup) {
        return;
    }
    const auto args = status->callPickupAlertArgs();
    // With calls A and B ringing, a stop report for A leaves B recorded and returns. The stop
    // report for B then finds a single call and ends the alert. A stop report without an id, or
    // with one that was not recorded, ends the whole alert.
    if (!alerting) {
        // A call of several stopped ringing: the alert goes on for the others.
        if (args && !args->alertingCallId.isEmpty() && m_alertingCalls.size() > 1 &&
            m_alertingCalls.remove(alertingCallKey(*args))) {
            return;
        }
        dismisCallPickupNotification();
        return;
    }
    if (!args || !args->enhancedPickupAlertOn) {
        return;
    }
    // The server repeats its report while a call rings: each call is announced once, and
    // a second call ringing at the same time makes it "several calls".
    const QString key = alertingCallKey(*args);
    // Has to be read before the insert, after which the key is always present.
    const bool newCall = !m_alertingCalls.contains(key);
    m_alertingCalls.insert(key);
    // Once several calls were announced, the counter keeps this value until the alert ends, even
    // if the calls drop back to one. Further calls are still added to the set above, so that their
    // stop reports can be matched.
    if (m_callPickupAlertsCounter == SeveralCallsAlerting) {
        return;
    }
    // Checked before the dismissed flag, so a second call gets through a dismissal. The dictionary
    // sent is not updated for the second call and still describes the first, if that one was
    // announced.
    if (m_alertingCalls.size() >= 2) {
        m_callPickupAlertsCounter = SeveralCallsAlerting;
        NotificationCenter::defaultCenter().post(VQX3CallFeatureCallPickupMultipleAlertingNotification,
                                                 qint64(GroupCallPickup), m_pickupAlertingDictionary);
        return;
    }
    if (m_pickupAlertDismissed || !newCall) {
        return;
    }
    // The set holds exactly one call at this point, so the counter becomes 1.
    m_callPickupAlertsCounter = quint64(m_alertingCalls.size());
    switch (callbackTypeForFeatureParams(args)) {
    case CallbackWithDetails:
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingCallbackTypeKey, CallbackWithDetails);
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingCallingNameKey, args->callingName);
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingCallingNumberKey, args->callingNumber);
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingCalledNameKey, args->calledName);
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingCalledNumberKey, args->calledNumber);
        NotificationCenter::defaultCenter().post(VQX3CallFeatureCallPickupAlertingNotification, qint64(GroupCallPickup),
                                                 m_pickupAlertingDictionary);
        break;
    case CallbackRingOnly:
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingCallbackTypeKey, CallbackRingOnly);
        // Pattern and type are kept so that didIgnoreAllAlertingCalls can start the same tone
        // again. This kind of alert posts no alerting notification of its own.
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingRingPatternKey, args->ringPattern);
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingRingTypeKey, args->ringType);
        if (args->ringType != SilentRingType) {
            toogleAudio(true, args->ringPattern, args->ringType);
        }
        break;
    case CallbackWithoutDetails:
        m_pickupAlertingDictionary.insert(VQX3PickupAlertingCallbackTypeKey, CallbackWithoutDetails);
        NotificationCenter::defaultCenter().post(VQX3CallFeatureCallEmptyPickupAlertingNotification,
                                                 qint64(GroupCallPickup), m_pickupAlertingDictionary);
        break;
    default:
        VQX3Log::warn("[%@] callFeatureService:didChangeCallPickupAlertStatus, unexpected enhanced call pickup "
                      "callback type",
                      ClassName);
        break;
    }
}

// Presents the running alert again from the saved state, without a new report from the server and
// without looking at the dismissed flag. Its notifications carry an empty QVariant where those
// posted for a server report carry the feature type.
void VQX3CallFeatureManager::didIgnoreAllAlertingCalls() {
    if (m_alertingCalls.isEmpty()) {
        return; // no pickup alert is running
    }
    if (m_callPickupAlertsCounter == SeveralCallsAlerting) {
        NotificationCenter::defaultCenter().post(VQX3CallFeatureCallPickupMultipleAlertingNotification, QVariant(),
                                                 m_pickupAlertingDictionary);
        return;
    }
    // The type is missing, and reads as 0, when the only recorded call arrived while the alert was
    // dismissed, because nothing was saved for it; that case ends in the default branch.
    switch (m_pickupAlertingDictionary.value(VQX3PickupAlertingCallbackTypeKey, 0).toInt()) {
    case CallbackWithoutDetails:
        NotificationCenter::defaultCenter().post(VQX3CallFeatureCallEmptyPickupAlertingNotification, QVariant(),
                                                 m_pickupAlertingDictionary);
        break;
    case CallbackRingOnly: {
        // A ring-only alert is its tone.
        const qint64 ringType = m_pickupAlertingDictionary.value(VQX3PickupAlertingRingTypeKey, 0).toLongLong();
        if (ringType != SilentRingType) {
            toogleAudio(true, m_pickupAlertingDictionary.value(VQX3PickupAlertingRingPatternKey, 0).toLongLong(),
                        ringType);
        }
        break;
    }
    case CallbackWithDetails:
        NotificationCenter::defaultCenter().post(VQX3CallFeatureCallPickupAlertingNotification, QVariant(),
                                                 m_pickupAlertingDictionary);
        break;
    default:
        VQX3Log::warn("[%@] didIgnoreAllAlertingCalls, unexpected enhanced call pickup callback type", ClassName);
        break;
    }
}
