#include "VQX3VerdakMeetingInfoFactory.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/VQX3ValueToString.h"

namespace {

std::function<bool()>& verdakSipAvailableTest() {
    static SharedSlot<std::function<bool()>> test;
    return *test;
}

} // namespace

VQX3VerdakMeetingInfoFactory::VQX3VerdakMeetingInfoFactory(const QUrl& portalURL, const QString& virtualRoomID,
                                                           const QString& virtualRoomPin, const QString& dialString,
                                                           VQX3VideoType videoType, bool sipAvailable,
                                                           bool portalHostDialledBySip)
    : m_virtualRoomID(virtualRoomID), m_virtualRoomPin(virtualRoomPin), m_portalURL(portalURL),
      m_dialString(dialString), m_videoType(videoType), m_sipAvailable(sipAvailable),
      m_portalHostDialledBySip(portalHostDialledBySip) {
    VQX3Log::debug("[%@] Creating VerdakMeetingInfoFactory with videotype: %@", ClassName,
                   VQX3ValueToString::stringWithVQX3VideoType(videoType));
}

void VQX3VerdakMeetingInfoFactory::setSipAvailableTest(std::function<bool()> test) {
    verdakSipAvailableTest() = std::move(test);
}

bool VQX3VerdakMeetingInfoFactory::sipIsAvailable(const std::shared_ptr<VQX3ConnectionManager>& connection) {
    if (verdakSipAvailableTest()) {
        return verdakSipAvailableTest()();
    }
    return connection && connection->sipIsAvailable();
}

std::shared_ptr<VQX3VerdakMeetingInfo> VQX3VerdakMeetingInfoFactory::SIPUAMeetingInfo() const {
    auto info =
        VQX3VerdakMeetingInfo::initSIPUAMeetingWithremoteAddress(m_dialString, m_virtualRoomID, m_virtualRoomPin);
    info->setPortalURL(m_portalURL);
    info->setVideoType(m_videoType);
    return info;
}

std::shared_ptr<VQX3VerdakMeetingInfo> VQX3VerdakMeetingInfoFactory::HTTPUAMeetingInfoWithPresentationOnlyMode(
    bool presentationOnlyMode, const QString& userName, const QString& callbackNumber) const {
    auto info = VQX3VerdakMeetingInfo::initHTTPUAMeetingWithPortalURL(
        m_portalURL, m_virtualRoomID, userName, m_virtualRoomPin, presentationOnlyMode, callbackNumber);
    info->setVideoType(m_videoType);
    return info;
}

std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3VerdakMeetingInfoFactory::bestSuitableMeetingInfoWithUserName(const QString& userName, bool presentationOnlyMode,
                                                                  const QString& callbackNumber, bool allowsHTTPUA,
                                                                  bool isOwnVirtualRoom) const {
    const bool listed = m_portalHostDialledBySip;
    bool sip = !presentationOnlyMode && m_sipAvailable && (listed || (!m_dialString.isEmpty() && !allowsHTTPUA));
    if (m_portalURL.toString().isEmpty()) {
        sip = true;
    }
    std::shared_ptr<VQX3VerdakMeetingInfo> info;
    if (sip) {
        info = SIPUAMeetingInfo();
        if (isOwnVirtualRoom) {
            info->setPin(QString());
            info->setPortalToken(QString());
        } else {
            info->setOneTimePin(m_virtualRoomPin);
        }
    } else if (allowsHTTPUA) {
        info = HTTPUAMeetingInfoWithPresentationOnlyMode(presentationOnlyMode, userName, callbackNumber);
        if (!isOwnVirtualRoom) {
            info->setOneTimePin(m_virtualRoomPin);
        }
    }
    if (info) {
        info->setVideoType(m_videoType);
    }
    return info;
}
