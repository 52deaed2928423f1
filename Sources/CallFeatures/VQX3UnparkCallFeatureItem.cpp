/*
 * Sends an unpark request to the call feature service, for the own line or for a given extension,
 * and reports how it ended. The text is checked first; then one handler serves both service calls:
 * it logs the result, runs the caller's completion and reports to analytics. Text refused by the
 * check reaches neither the service nor analytics.
 */
#include "VQX3UnparkCallFeatureItem.h"

#include "VQX3CallFeatureManager.h"
#include "VQX3FeatureTexts.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Sources/Core/VQX3Analytics.h"

VQX3UnparkCallFeatureItem::VQX3UnparkCallFeatureItem() : VQX3CallFeatureItem(VQX3CallFeatureManager::Unpark) {}

QString VQX3UnparkCallFeatureItem::title() const {
    return VQX3LocalizedString("VQX3FeaturesManagerUnparkCallTitle", "Call Unpark");
}

void VQX3UnparkCallFeatureItem::unparkCallAtExtension(const QString& extension, Completion completion) {
    auto service = callFeatureServiceOrFail(completion);
    if (!service) {
        return;
    }
    // A blank text is the own line; anything else must be an extension of digits.
    const QString trimmed = extension.trimmed();
    const QString at = VQX3FeatureTexts::extensionFromUserText(trimmed);
    // ownLine below looks just at the parsed extension, so without this check text that yields
    // none would unpark on the own line.
    if (!trimmed.isEmpty() && at.isEmpty()) {
        if (completion) {
            completion(Error(VQX3CallFeatureManagerErrorDomain, 3, QStringLiteral("Not an extension.")));
        }
        return;
    }
    const bool ownLine = at.isEmpty();
    // The weak reference does not keep the item alive. If it is gone when the answer comes, the
    // completion still runs, but without log or analytics.
    std::weak_ptr<VQX3CallFeatureItem> weak = weak_from_this();
    // The completion is moved into the handler here and must not be used later in this method.
    auto done = [weak, ownLine, completion = std::move(completion)](const std::optional<Error>& error) {
        if (!weak.lock()) {
            if (completion) {
                completion(error);
            }
            return;
        }
        const QString form = ownLine ? QStringLiteral("unparkCallWithCompletionHandler")
                                     : QStringLiteral("unparkCallAtExtension:completionHandler:");
        if (error) {
            VQX3Log::error("[%@] VQX3UnparkCallFeatureItem - %@, error = %@", ClassName, form, error->description());
        } else {
            VQX3Log::debug("[%@] VQX3UnparkCallFeatureItem - %@, call has been unparked successfully", ClassName, form);
        }
        // Once, either way: a caller waiting on the request learns that it is over.
        if (completion) {
            completion(error);
        }
        VQX3Analytics::reportUnparkCallResult(error ? &*error : nullptr);
    };
    if (ownLine) {
        service->unparkCallWithCompletionHandler(done);
    } else {
        service->unparkCallAtExtension(at, done);
    }
}
