/*
 * Formats a messaging service for logging, with a null service written as "(null)" instead of
 * being dereferenced.
 */
#include "KXMessagingService+VQX3MessagingService.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

QString VQX3MessagingService::description(const std::shared_ptr<KXMessagingService>& service) {
    if (!service) {
        return QStringLiteral("(null)");
    }
    // The availability is passed as an int and prints as 1 or 0.
    return cocoaFormat(QStringLiteral("%@=%p { isAvailable=%hhd }"), QStringLiteral("KXMessagingService"),
                       static_cast<const void*>(service.get()), int(service->serviceAvailable()));
}
