#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

// What the completion of an SDK operation reports. On failure: a line at error level,
// the owner's own follow-up, a notification and an alert; on success: a line, the
// follow-up and a notification; then, either way, the caller's own completion. Every
// part may be left empty.
//
// The failure line's format takes the owner's class name, the operation's arguments,
// the error's text and the owner's description, in that order; the success line's
// takes the same without the error. A format that ends before the last arguments
// simply leaves them out. The error's text is its localised description, or with
// `errorWithDomain` its whole description (domain, code and text).
template <typename Owner>
struct VQX3OperationOutcome {
    QString failureFormat;
    std::function<void(Owner&, const Error&)> onFailure;
    QString failureNotification;
    std::function<void(const Error&)> alert;
    QString successFormat;
    KXULogLevel successLevel = KXULogLevel::Debug;
    std::function<void(Owner&)> onSuccess;
    QString successNotification;
    bool errorWithDomain = false;
    std::function<void(const std::optional<Error>&)> then;
};

// The owner gives `Owner::ClassName` and `description()`, and `post(name)` where an
// outcome names a notification.
namespace VQX3LoggedOperation {

template <typename Owner>
void postFrom(Owner& owner, const QString& name) {
    if constexpr (requires { owner.post(name); }) {
        owner.post(name);
    } else {
        Q_ASSERT_X(false, "VQX3LoggedOperation", "the owner posts no notifications");
    }
}

// "[%@] Called method: %@. { Called from: %@ }", written before the SDK is asked.
template <typename Owner>
void logCalledMethod(const Owner& owner, const QString& method) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", Owner::ClassName, method, owner.description());
}

// The outcome's reports on a completion that does nothing once the owner is gone.
template <typename Owner, typename... Args>
std::function<void(const std::optional<Error>&)> completion(std::weak_ptr<Owner> owner,
                                                            VQX3OperationOutcome<Owner> outcome, Args... args) {
    return [owner = std::move(owner), outcome = std::move(outcome),
            arguments = std::make_tuple(std::move(args)...)](const std::optional<Error>& error) {
        auto self = owner.lock();
        if (!self) {
            return;
        }
        if (error) {
            if (!outcome.failureFormat.isEmpty()) {
                std::apply(
                    [&](const auto&... values) {
                        VQX3Log::error(outcome.failureFormat, Owner::ClassName, values...,
                                       outcome.errorWithDomain ? error->description() : error->localizedDescription(),
                                       self->description());
                    },
                    arguments);
            }
            if (outcome.onFailure) {
                outcome.onFailure(*self, *error);
            }
            if (!outcome.failureNotification.isEmpty()) {
                postFrom(*self, outcome.failureNotification);
            }
            if (outcome.alert) {
                outcome.alert(*error);
            }
            if (outcome.then) {
                outcome.then(error);
            }
            return;
        }
        if (!outcome.successFormat.isEmpty()) {
            std::apply(
                [&](const auto&... values) {
                    VQX3Log::write(outcome.successLevel, cocoaFormat(outcome.successFormat, Owner::ClassName, values...,
                                                                     self->description()));
                },
                arguments);
        }
        if (outcome.onSuccess) {
            outcome.onSuccess(*self);
        }
        if (!outcome.successNotification.isEmpty()) {
            postFrom(*self, outcome.successNotification);
        }
        if (outcome.then) {
            outcome.then(error);
        }
    };
}

} // namespace VQX3LoggedOperation
