/*
 * Forwards both texts from the shared version object, and gives an empty text when the generator
 * holds a null pointer.
 */
#include "VQXLUserAgentInfoGenerator.h"

#include "VQXLAppVersion.h"

VQXLUserAgentInfoGenerator::VQXLUserAgentInfoGenerator(std::shared_ptr<VQXLAppVersion> appVersion)
    : m_appVersion(std::move(appVersion)) {}

QString VQXLUserAgentInfoGenerator::userAgentName() const {
    return m_appVersion ? m_appVersion->userAgentName() : QString();
}

QString VQXLUserAgentInfoGenerator::userAgent() const { return m_appVersion ? m_appVersion->userAgent() : QString(); }
