#pragma once

#include <QString>

#include <memory>

class VQXLAppVersion;

// What the client tells servers it is: the user-agent name and the full user-agent text.
class VQXLUserAgentInfoGenerator {
public:
    explicit VQXLUserAgentInfoGenerator(std::shared_ptr<VQXLAppVersion> appVersion);

    // The product's user-agent name; empty when the device data gave no version.
    QString userAgentName() const;
    // "<user-agent name>/<version>", or empty without a version.
    QString userAgent() const;

private:
    std::shared_ptr<VQXLAppVersion> m_appVersion;
};
