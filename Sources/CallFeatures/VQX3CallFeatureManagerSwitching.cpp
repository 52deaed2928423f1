/*
 * Switches telephone features on and off through the call feature service and passes the outcome
 * on. An enable method describes its request in a SwitchResult and gives it to requestSwitch; the
 * callback built by switchCompletion then logs, alerts or updates the manager, answers the caller
 * and reports to analytics. Enhanced forwarding, extending a call and the hunt group status bring
 * their own callbacks. Extending also keeps m_extendActiveCallRequestPending set from the request
 * until its answer or a successful cancel. Callbacks that touch the manager hold it weakly, so a
 * request in flight does not keep it alive.
 */
#include "VQX3CallFeatureManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXEnhancedCallForwardingStatus.h"
#include "Sources/Calls/VQX3CallModeration.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

namespace {

// The analytics numbers of the switches.
constexpr int AnalyticsSendAllCalls = 0;
constexpr int AnalyticsCallForward = 1;
constexpr int AnalyticsCallForwardBusy = 2;
constexpr int AnalyticsQV900 = 3;
constexpr int AnalyticsAutomaticCallback = 5;
constexpr int AnalyticsExclusion = 6;

// Forwarding destinations are personal data and stay out of the log.
const QString OmittedDestination = QStringLiteral("Data omitted due to privacy restrictions");

// Opens the log messages, as in "Enable exclusion success".
QString word(bool enable) { return enable ? QStringLiteral("Enable") : QStringLiteral("Disable"); }

} // namespace

void VQX3CallFeatureManager::storeLastForwardingDestination(const QString& destination) {
    VQX3Log::debug("[%@] saving '%@' as the new last call forwarding destination.", ClassName, OmittedDestination);
    auto factory = configFactory();
    // With no factory or no current config the destination is simply not stored; the caller gets
    // no sign of it.
    if (auto config = factory ? factory->currentConfig() : nullptr) {
        config->calls().setLastCallForwardingDestination(destination);
        config->save();
    }
}

// Runs the request at once, before returning, so the function passed by reference need not outlive
// this call. What has to last until the answer must be captured by value in the request or sit in
// the SwitchResult.
void VQX3CallFeatureManager::requestSwitch(
    SwitchResult result, Completion completion,
    const std::function<void(KXCallFeatureService&, const KXCompletionHandler&)>& request) {
    // Built before the service is checked, so a missing service takes the same path as a refused
    // request: failure log, alert, completion, analytics. In that case the caller's completion
    // runs before the enable method returns.
    auto done = switchCompletion(std::move(result), std::move(completion));
    if (!m_service) {
        done(noServiceError());
        return;
    }
    request(*m_service, done);
}

KXCompletionHandler VQX3CallFeatureManager::switchCompletion(SwitchResult result, Completion completion) {
    // The manager has to be owned by a shared_ptr. Otherwise this pointer is empty from the start
    // and the answer ends in ownerGoneError().
    std::weak_ptr<VQX3CallFeatureManager> weak = weak_from_this();
    return [weak, result = std::move(result), completion = std::move(completion)](const std::optional<Error>& error) {
        // The locked pointer keeps the manager alive until the callback ends, even if the caller's
        // completion drops the last other reference.
        auto self = weak.lock();
        if (!self) {
            // The caller still hears that its request is over.
            if (completion) {
                completion(ownerGoneError());
            }
            return;
        }
        if (error) {
            if (result.logFailure) {
                result.logFailure(*error);
            }
            self->m_alerts.handleError(*error);
        } else {
            if (result.logSuccess) {
                result.logSuccess();
            }
            // Runs before the caller's completion, so a caller that reads the manager there finds
            // the new state, such as m_exclusionEnabled.
            if (result.onSuccess) {
                result.onSuccess(*self);
            }
        }
        if (completion) {
            completion(error);
        }
        // A negative number means that nothing is reported. The test must let 0 through, because
        // that is the number of send all calls. The error pointer refers to the callback's
        // argument and is valid only during this call.
        if (result.analyticsFeature >= 0) {
            VQX3Analytics::reportEnableFeatureResult(result.analyticsFeature, result.enable, error ? &*error : nullptr);
        }
    };
}

void VQX3CallFeatureManager::enableSendAllCalls(bool enable, const QString& extension, Completion completion) {
    SwitchResult result;
    result.analyticsFeature = AnalyticsSendAllCalls;
    result.enable = enable;
    result.logSuccess = [enable] { VQX3Log::debug("[%@] %@ send all calls success", ClassName, word(enable)); };
    result.logFailure = [enable](const Error& e) {
        VQX3Log::error("[%@] %@ send all calls error: %@", ClassName, word(enable), e.description());
    };
    requestSwitch(std::move(result), std::move(completion),
                  [enable, extension](KXCallFeatureService& service, const KXCompletionHandler& done) {
                      // An extension of nothing but spaces counts as none and selects the call
                      // without an extension; " 201 " is sent as "201".
                      if (extension.trimmed().isEmpty()) {
                          service.setSendAllCallsEnabled(enable, done);
                      } else {
                          service.setSendAllCallsEnabled(enable, extension.trimmed(), done);
                      }
                  });
}

void VQX3CallFeatureManager::enableCallForwarding(bool enable, const QString& extension, const QString& destination,
                                                  Completion completion) {
    switchForwarding(false, enable, extension, destination, std::move(completion));
}

void VQX3CallFeatureManager::enableCallForwardingBusyNoAnswer(bool enable, const QString& extension,
                                                              const QString& destination, Completion completion) {
    switchForwarding(true, enable, extension, destination, std::move(completion));
}

// Serves both kinds of forwarding. busyNoAnswer selects the analytics number, the log text and the
// pair of service calls, and own then selects within that pair, which makes four possible
// requests. The destination goes to the service as it was passed in, also when forwarding is
// switched off.
void VQX3CallFeatureManager::switchForwarding(bool busyNoAnswer, bool enable, const QString& extension,
                                              const QString& destination, Completion completion) {
    SwitchResult result;
    result.analyticsFeature = busyNoAnswer ? AnalyticsCallForwardBusy : AnalyticsCallForward;
    result.enable = enable;
    // Decided once and captured by both the request and the success step, so the two cannot
    // disagree about whose forwarding was changed.
    const bool own = extension.trimmed().isEmpty();
    // The manager comes in as an argument instead of being captured. switchCompletion passes it
    // only after locking its weak pointer, so the step cannot run on a destroyed manager.
    result.onSuccess = [busyNoAnswer, enable, own, destination](VQX3CallFeatureManager& self) {
        // For the own extension the destination as the server keeps it, not as typed.
        if (enable) {
            // For extension "201" and destination " 5550 " the text stored is "5550". With a blank
            // extension the manager is asked for its current destination of the same kind, so this
            // must wait for the service's success. Switching off leaves the stored destination as
            // it was.
            self.storeLastForwardingDestination(!own           ? destination.trimmed()
                                                : busyNoAnswer ? self.callForwardingBusyNoAnswerDestination()
                                                               : self.callForwardingDestination());
        }
    };
    const QString what =
        busyNoAnswer ? QStringLiteral("call forwarding busy no answer") : QStringLiteral("call forwarding");
    result.logSuccess = [enable, what] {
        VQX3Log::debug("[%@] %@ %@ to destination %@ success", ClassName, word(enable), what, OmittedDestination);
    };
    result.logFailure = [enable, what](const Error& e) {
        VQX3Log::error("[%@] %@ %@ to destination %@ error: %@", ClassName, word(enable), what, OmittedDestination,
                       e.description());
    };
    requestSwitch(std::move(result), std::move(completion),
                  [busyNoAnswer, own, enable, extension, destination](KXCallFeatureService& service,
                                                                      const KXCompletionHandler& done) {
                      if (busyNoAnswer && own) {
                          service.setCallForwardingBusyNoAnswerEnabled(enable, destination, done);
                      } else if (busyNoAnswer) {
                          service.setCallForwardingBusyNoAnswerEnabled(enable, extension.trimmed(), destination, done);
                      } else if (own) {
                          service.setCallForwardingEnabled(enable, destination, done);
                      } else {
                          service.setCallForwardingEnabled(enable, extension.trimmed(), destination, done);
                      }
                  });
}

void VQX3CallFeatureManager::enableQV900(bool enable, Completion completion) {
    SwitchResult result;
    result.analyticsFeature = AnalyticsQV900;
    result.enable = enable;
    result.logSuccess = [enable] { VQX3Log::debug("[%@] %@ QV900 success", ClassName, word(enable)); };
    result.logFailure = [enable](const Error& e) {
        VQX3Log::error("[%@] %@ QV900 error: %@", ClassName, word(enable), e.description());
    };
    // There is no onSuccess step here: the manager keeps no state of its own for this switch, and
    // success only leads to the log, the completion and analytics.
    requestSwitch(std::move(result), std::move(completion),
                  [enable](KXCallFeatureService& service, const KXCompletionHandler& done) {
                      service.setQV900Enabled(enable, done);
                  });
}

void VQX3CallFeatureManager::enableAutomaticCallback(bool enable, Completion completion) {
    SwitchResult result;
    result.analyticsFeature = AnalyticsAutomaticCallback;
    result.enable = enable;
    result.logSuccess = [enable] {
        VQX3Log::debug("[%@] Set Automatic Callback Enabled to: %hhd sucess", ClassName, enable);
    };
    // Leaves out the error's description; switchCompletion still hands the error itself to the
    // alert handler and the caller.
    result.logFailure = [enable](const Error&) {
        VQX3Log::debug("[%@] Set Automatic Callback Enabled to: %hhd failure", ClassName, enable);
    };
    requestSwitch(std::move(result), std::move(completion),
                  [enable](KXCallFeatureService& service, const KXCompletionHandler& done) {
                      service.setAutoCallbackEnabled(enable, done);
                  });
}

void VQX3CallFeatureManager::enableExclusion(bool enable, Completion completion) {
    SwitchResult result;
    result.analyticsFeature = AnalyticsExclusion;
    result.enable = enable;
    // The flag follows the service's answer, not the request: after a failure it keeps its former
    // value. With two requests in flight, the success that arrives last decides it.
    result.onSuccess = [enable](VQX3CallFeatureManager& self) { self.m_exclusionEnabled = enable; };
    result.logSuccess = [enable] { VQX3Log::debug("[%@] %@ exclusion success", ClassName, word(enable)); };
    result.logFailure = [enable](const Error& e) {
        VQX3Log::error("[%@] %@ exclusion on active call error: %@", ClassName, word(enable), e.description());
    };
    requestSwitch(std::move(result), std::move(completion),
                  [enable](KXCallFeatureService& service, const KXCompletionHandler& done) {
                      service.setExclusionEnabled(enable, done);
                  });
}

// Uses its own callback instead of switchCompletion, because the change notification goes out
// after a failure as well as after a success. No analytics are reported. A blank extension selects
// the service call without one.
void VQX3CallFeatureManager::setEnhancedCallForwardingStatus(
    const std::shared_ptr<KXEnhancedCallForwardingStatus>& status, const QString& extension, Completion completion) {
    const QString ext = extension.trimmed();
    VQX3Log::debug("[%@] Setting enhanced call forwarding status for extension '%@'.. { Called from: %@ }", ClassName,
                   ext, description());
    std::weak_ptr<VQX3CallFeatureManager> weak = weak_from_this();
    // The notification names the owner given in the status, or the trimmed extension when there is
    // no status. The lookup after the answer still goes by ext. Both are fixed now, so later
    // changes to the status object do not alter them.
    const QString owner = status ? status->ownerExtension() : ext;
    auto done = [weak, ext, owner, completion = std::move(completion)](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            if (completion) {
                completion(ownerGoneError());
            }
            return;
        }
        if (error) {
            VQX3Log::debug("[%@] setEnhancedCallForwardingStatus for extension '%@' failure. Error: %@", ClassName, ext,
                           error->description());
            self->m_alerts.handleError(*error);
        } else {
            VQX3Log::debug("[%@] setEnhancedCallForwardingStatus for extension '%@' success.", ClassName, ext);
        }
        // What the server holds now, whether it took the change or not.
        auto current = self->enhancedCallForwardingStatusForExtension(ext);
        // Posted after a failure too, so that observers which already show the wanted state can
        // return to the real one. If no status is found for the extension, the feature is reported
        // as off.
        self->postFeatureStateChangeNotificationNamed(VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification,
                                                      owner, EnhancedCallForwarding,
                                                      current && current->status() == KXFeatureStatus::On);
        if (completion) {
            completion(error);
        }
    };
    if (!m_service) {
        // Runs the callback directly: alert, notification and completion all happen before this
        // method returns.
        done(noServiceError());
        return;
    }
    if (ext.isEmpty()) {
        m_service->setEnhancedCallForwardingStatus(status, done);
    } else {
        m_service->setEnhancedCallForwardingStatus(status, ext, done);
    }
}

void VQX3CallFeatureManager::extendActiveCall() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("extendActiveCall"));
    // Set before anything is sent and announced at once, so observers see the request as pending
    // while a remote unmute is still running. The callback in extendCallNow clears it, or a
    // successful cancel.
    m_extendActiveCallRequestPending = true;
    postNotification(VQX3CallFeatureManagerDidInitiaiteExtendActiveCallNotification, {});
    // Session, call manager and active call may each be absent; then the unmute is skipped and the
    // extend request goes out directly.
    auto session = m_session.lock();
    auto calls = session ? session->callSessionManager() : nullptr;
    auto active = calls ? calls->findActiveCall() : nullptr;
    // All conditions must hold: a conference, muted by the remote side, in which the user is
    // allowed to unmute. In any other case the call is extended straight away.
    if (active && active->isConference() && active->media().isAudioMutedByRemote() &&
        active->moderation().unmuteLocalParticipantCapabilityAllowed()) {
        VQX3Log::debug("[%@] Attempting remote unmute before call extend.", ClassName);
        std::weak_ptr<VQX3CallFeatureManager> weak = weak_from_this();
        active->moderation().remoteUnmuteWithCompletionHandler([weak](const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // A failed unmute is logged and alerted but does not stop the extension, which follows
            // in both cases. Only a manager that no longer exists ends the sequence here.
            if (error) {
                VQX3Log::error("[%@] Remote unmute before active call extend failed with error '%@'.", ClassName,
                               error->description());
                self->m_alerts.handleError(*error);
            }
            self->extendCallNow();
        });
        return;
    }
    extendCallNow();
}

void VQX3CallFeatureManager::extendCallNow() {
    std::weak_ptr<VQX3CallFeatureManager> weak = weak_from_this();
    auto done = [weak](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Cleared before the notifications, so an observer that reads the flag while handling one
        // finds the request finished.
        self->m_extendActiveCallRequestPending = false;
        if (error) {
            self->postNotification(VQX3CallFeatureManagerDidFailExtendActiveCallNotification, {});
            VQX3Log::error("[%@] Extending active call error: %@", ClassName, error->description());
            self->m_alerts.handleError(*error);
        } else {
            self->postNotification(VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification, {});
            VQX3Log::debug("[%@] Extending active call success", ClassName);
        }
        VQX3Analytics::reportExtendCallResult(error ? &*error : nullptr);
    };
    if (!m_service) {
        // Answers through the same callback, so the start that extendActiveCall has announced is
        // followed by a failure notification and the flag does not stay set.
        done(noServiceError());
        return;
    }
    m_service->extendCallWithCompletionHandler(done);
}

// Without a service this returns without notification or alert and leaves the pending flag alone.
void VQX3CallFeatureManager::cancelExtendingActiveCall() {
    if (!m_service) {
        return;
    }
    std::weak_ptr<VQX3CallFeatureManager> weak = weak_from_this();
    m_service->cancelExtendCallWithCompletionHandler([weak](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // A failed cancel leaves the flag set, since the call may still be extended; the answer to
        // the extend request clears it.
        if (error) {
            VQX3Log::error("[%@] Cancel extending active call error: %@", ClassName, error->description());
            self->m_alerts.handleError(*error);
            return;
        }
        self->m_extendActiveCallRequestPending = false;
        self->postNotification(VQX3CallFeatureManagerDidCancelExtendActiveCallNotification, {});
        VQX3Log::debug("[%@] Cancelled extending active call", ClassName);
    });
}

// Tells the caller only success or failure: the error itself is neither logged nor alerted here.
// The callback does not use the manager and therefore needs no weak pointer to it. Without a
// service the completion gets false before the method returns.
void VQX3CallFeatureManager::changeStatusAsBusy(bool busy, int huntGroupNumber,
                                                std::function<void(bool success)> completion) {
    if (!m_service) {
        if (completion) {
            completion(false);
        }
        return;
    }
    m_service->setHuntGroupBusyPositionEnabled(busy, huntGroupNumber,
                                               [completion = std::move(completion)](const std::optional<Error>& error) {
                                                   if (completion) {
                                                       completion(!error);
                                                   }
                                               });
}
