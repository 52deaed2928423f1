#pragma once

#include <QString>

#include <memory>

class KXMediaServicesInstance;

// The SDK client of the process: its version and media services.
class KXClient {
public:
    static QString versionString() { return QStringLiteral("1.0.0 (Lorimel stand-in)"); }
    std::shared_ptr<KXMediaServicesInstance> mediaServices() const;
};
