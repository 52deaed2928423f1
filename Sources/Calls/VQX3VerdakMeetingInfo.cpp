#include "VQX3VerdakMeetingInfo.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3MeetingUser.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Core/VQX3ValueToString.h"

namespace {

QString verdakMasked(const QString& text) { return text.isEmpty() ? text : QStringLiteral("*****"); }

} // namespace

VQX3VerdakMeetingInfo::VQX3VerdakMeetingInfo(Type type, const QString& remoteAddress, const QString& ID,
                                             const QString& pin, const QUrl& portalURL, const QString& userName,
                                             bool presentationOnlyMode, const QString& callbackNumber)
    : m_presentationOnlyMode(presentationOnlyMode), m_portalURL(portalURL), m_ID(ID), m_pin(pin), m_userName(userName),
      m_remoteAddress(remoteAddress), m_callbackNumber(callbackNumber), m_type(type) {}

std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3VerdakMeetingInfo::initSIPUAMeetingWithremoteAddress(const QString& remoteAddress, const QString& ID,
                                                         const QString& pin) {
    if (remoteAddress.isEmpty() || ID.isEmpty()) {
        VQX3Log::error("[%@] Remote address or meeting ID can't be nil.. { Called from: %@ }", ClassName,
                       QStringLiteral("initSIPUAMeetingWithremoteAddress:ID:pin:"));
    }
    return std::make_shared<VQX3VerdakMeetingInfo>(SIPUA, remoteAddress, ID, pin, QUrl(), QString(), false, QString());
}

std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3VerdakMeetingInfo::initHTTPUAMeetingWithPortalURL(const QUrl& portalURL, const QString& ID, const QString& userName,
                                                      const QString& pin, bool presentationOnlyMode,
                                                      const QString& callbackNumber) {
    if (ID.isEmpty()) {
        VQX3Log::error("[%@] Meeting ID can't be nil.. { Called from: %@ }", ClassName,
                       QStringLiteral("initHTTPUAMeetingWithPortalURL:ID:userName:pin:presentationOnlyMode:"
                                      "callbackNumber:"));
    }
    return std::make_shared<VQX3VerdakMeetingInfo>(HTTPUA, QString(), ID, pin, portalURL, userName,
                                                   presentationOnlyMode, callbackNumber);
}

QString VQX3VerdakMeetingInfo::userName(VQX3MeetingUser* user) const {
    if (!m_userName.isEmpty() || !user) {
        return m_userName;
    }
    if (const QString displayName = user->userDisplayName(); !displayName.isEmpty()) {
        return displayName;
    }
    const auto client = user->client();
    const auto mediator = client ? client->credentialMediator() : nullptr;
    const auto cache =
        mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::UnifiedPortal) : nullptr;
    return cache ? cache->account() : QString();
}

bool VQX3VerdakMeetingInfo::canJoin(const std::shared_ptr<VQX3ConnectionManager>& connection) const {
    if (m_type == SIPUA) {
        return true;
    }
    if (!connection) {
        return true;
    }
    const auto otherPhone = connection->otherPhoneManager();
    const auto sharedControl = connection->sharedControlManager();
    return !(otherPhone && otherPhone->isOtherPhoneActivated()) &&
           !(sharedControl && sharedControl->isSharedControlEnabled());
}

QString VQX3VerdakMeetingInfo::description() const {
    return QStringLiteral("{ type=%1 ID=%2 remoteAddress=%3 portalURL=%4 pin=%5 oneTimePin=%6 portalToken=%7 "
                          "presentationOnlyMode=%8 videoType=%9 }")
        .arg(quint64(m_type))
        .arg(m_ID, remoteAddress(), m_portalURL.toString(), verdakMasked(m_pin), verdakMasked(m_oneTimePin),
             verdakMasked(m_portalToken))
        .arg(int(m_presentationOnlyMode))
        .arg(VQX3ValueToString::stringWithVQX3VideoType(m_videoType));
}
