#pragma once

#include <QString>

#include <memory>

class KXMessagingService;

// How log lines name the SDK messaging service.
namespace VQX3MessagingService {
// The class, the object's address and whether any provider is served.
QString description(const std::shared_ptr<KXMessagingService>& service);
} // namespace VQX3MessagingService
