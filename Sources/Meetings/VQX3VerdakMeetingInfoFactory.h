#pragma once

#include "Sources/Calls/VQX3VerdakMeetingInfo.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class VQX3ConnectionManager;

// Chooses how a portal meeting is joined: by SIP where the portal's host is a conference
// host reached by SIP (or where the portal user agent may not be used and a dial string
// exists), else through the portal's user agent where allowed.
class VQX3VerdakMeetingInfoFactory {
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakMeetingInfoFactory");

    // Whether SIP calls can be made now and whether the portal's host is one of the
    // conference hosts provisioned to be reached by SIP decide with the request's own.
    VQX3VerdakMeetingInfoFactory(const QUrl& portalURL, const QString& virtualRoomID, const QString& virtualRoomPin,
                                 const QString& dialString, VQX3VideoType videoType, bool sipAvailable,
                                 bool portalHostDialledBySip);

    std::shared_ptr<VQX3VerdakMeetingInfo>
    bestSuitableMeetingInfoWithUserName(const QString& userName, bool presentationOnlyMode,
                                        const QString& callbackNumber, bool allowsHTTPUA, bool isOwnVirtualRoom) const;
    std::shared_ptr<VQX3VerdakMeetingInfo> SIPUAMeetingInfo() const;
    std::shared_ptr<VQX3VerdakMeetingInfo>
    HTTPUAMeetingInfoWithPresentationOnlyMode(bool presentationOnlyMode, const QString& userName,
                                              const QString& callbackNumber) const;

    // Whether SIP calls can be made now; the connection manager's answer unless set.
    static void setSipAvailableTest(std::function<bool()> test);
    static bool sipIsAvailable(const std::shared_ptr<VQX3ConnectionManager>& connection);

private:
    QString m_virtualRoomID;
    QString m_virtualRoomPin;
    QUrl m_portalURL;
    QString m_dialString;
    VQX3VideoType m_videoType = VQX3VideoType::NoVideo;
    bool m_sipAvailable = false;
    bool m_portalHostDialledBySip = false;
};
