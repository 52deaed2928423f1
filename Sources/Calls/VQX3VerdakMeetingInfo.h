#pragma once

#include "Sources/Core/VQX3VideoType.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class VQX3ConnectionManager;
class VQX3MeetingUser;

// The data of one join of a portal meeting, as the call engine receives it: through SIP
// to a dial string (type 0) or through the portal's own user agent (type 1). A value:
// links and invitations are parsed into it with no user at hand, and what depends on
// the signed-in user is asked of the user's client and connection where it is used.
class VQX3VerdakMeetingInfo {
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakMeetingInfo");
    enum class Type : quint64 { SIPUA = 0, HTTPUA = 1 };
    using enum Type;

    VQX3VerdakMeetingInfo(Type type, const QString& remoteAddress, const QString& ID, const QString& pin,
                          const QUrl& portalURL, const QString& userName, bool presentationOnlyMode,
                          const QString& callbackNumber);
    static std::shared_ptr<VQX3VerdakMeetingInfo>
    initSIPUAMeetingWithremoteAddress(const QString& remoteAddress, const QString& ID, const QString& pin);
    static std::shared_ptr<VQX3VerdakMeetingInfo>
    initHTTPUAMeetingWithPortalURL(const QUrl& portalURL, const QString& ID, const QString& userName,
                                   const QString& pin, bool presentationOnlyMode, const QString& callbackNumber);

    // The stored address, or the meeting id without one.
    QString remoteAddress() const { return m_remoteAddress.isEmpty() ? m_ID : m_remoteAddress; }
    void setRemoteAddress(const QString& address) { m_remoteAddress = address; }
    // The stored name, else the given user's display name, else the account of the
    // user's portal credentials (only the stored name without a user).
    QString userName(VQX3MeetingUser* user) const;
    void setUserName(const QString& name) { m_userName = name; }
    // SIP meetings always; portal user-agent meetings only while the given connection has
    // neither other-phone mode nor desk-phone shared control on (always without one).
    bool canJoin(const std::shared_ptr<VQX3ConnectionManager>& connection) const;

    bool presentationOnlyMode() const { return m_presentationOnlyMode; }
    void setPresentationOnlyMode(bool mode) { m_presentationOnlyMode = mode; }
    QUrl portalURL() const { return m_portalURL; }
    void setPortalURL(const QUrl& url) { m_portalURL = url; }
    QString ID() const { return m_ID; }
    void setID(const QString& identifier) { m_ID = identifier; }
    QString pin() const { return m_pin; }
    void setPin(const QString& pin) { m_pin = pin; }
    QString portalToken() const { return m_portalToken; }
    void setPortalToken(const QString& token) { m_portalToken = token; }
    QString callbackNumber() const { return m_callbackNumber; }
    void setCallbackNumber(const QString& number) { m_callbackNumber = number; }
    Type type() const { return m_type; }
    void setType(Type type) { m_type = type; }
    QString oneTimePin() const { return m_oneTimePin; }
    void setOneTimePin(const QString& pin) { m_oneTimePin = pin; }
    VQX3VideoType videoType() const { return m_videoType; }
    void setVideoType(VQX3VideoType videoType) { m_videoType = videoType; }
    // For log lines: the PINs and the token show as "*****".
    QString description() const;

private:
    bool m_presentationOnlyMode = false;
    QUrl m_portalURL;
    QString m_ID;
    QString m_pin;
    QString m_userName;
    QString m_portalToken;
    QString m_remoteAddress;
    QString m_callbackNumber;
    Type m_type = SIPUA;
    QString m_oneTimePin;
    VQX3VideoType m_videoType = VQX3VideoType::NoVideo;
};
