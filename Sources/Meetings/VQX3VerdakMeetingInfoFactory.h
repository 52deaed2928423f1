#pragma once

#include "Sources/Calls/VQX3VerdakMeetingInfo.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// Chooses how a portal meeting is joined: by SIP where the portal's host is a conference
// host reached by SIP (or where the portal user agent may not be used and a dial string
// exists), else through the portal's user agent where allowed.
class VQX3VerdakMeetingInfoFactory {
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakMeetingInfoFactory");

    VQX3VerdakMeetingInfoFactory(const QUrl& portalURL, const QString& virtualRoomID, const QString& virtualRoomPin,
                                 const QString& dialString, VQX3VideoType videoType);

    std::shared_ptr<VQX3VerdakMeetingInfo>
    bestSuitableMeetingInfoWithUserName(const QString& userName, bool presentationOnlyMode,
                                        const QString& callbackNumber, bool allowsHTTPUA, bool isOwnVirtualRoom) const;
    std::shared_ptr<VQX3VerdakMeetingInfo> SIPUAMeetingInfo() const;
    std::shared_ptr<VQX3VerdakMeetingInfo>
    HTTPUAMeetingInfoWithPresentationOnlyMode(bool presentationOnlyMode, const QString& userName,
                                              const QString& callbackNumber) const;

    // Whether SIP calls can be made now; the connection manager's answer unless set.
    static void setSipAvailableTest(std::function<bool()> test);
    static bool sipIsAvailable();

private:
    QString m_virtualRoomID;
    QString m_virtualRoomPin;
    QUrl m_portalURL;
    QString m_dialString;
    VQX3VideoType m_videoType = VQX3VideoType::NoVideo;
};
