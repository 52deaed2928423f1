#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QString>
#include <QUrl>

// What a new call is made of: whom it calls, on which line appearance, through which
// user agent.
class KXCallCreationInfo {
public:
    KXCallCreationInfo() = default;
    KXCallCreationInfo(qint64 lineAppearanceId, const QString& lineAppearanceOwner);
    // A call through the video-meeting portal's HTTP user agent.
    static std::shared_ptr<KXCallCreationInfo>
    initRazuRuCallWithConferenceId(const QString& conferenceId, const QString& conferencePasscode,
                                   const QString& portalToken, const QUrl& vqxpURL, const QUrl& serviceGatewayURL,
                                   const QUrl& portalURL, const QString& razuRuUserName, const QString& remoteAddress,
                                   bool presentationOnlyMode);

    QString remoteAddress() const { return m_remoteAddress; }
    void setRemoteAddress(const QString& address) { m_remoteAddress = address; }
    bool applyDialingRules() const { return m_applyDialingRules; }
    void setApplyDialingRules(bool apply) { m_applyDialingRules = apply; }
    qint64 lineAppearanceId() const { return m_lineAppearanceId; }
    void setLineAppearanceId(qint64 lineId) { m_lineAppearanceId = lineId; }
    QString lineAppearanceOwner() const { return m_lineAppearanceOwner; }
    void setLineAppearanceOwner(const QString& owner) { m_lineAppearanceOwner = owner; }
    KXCallType callType() const { return m_callType; }
    void setCallType(KXCallType type) { m_callType = type; }
    bool presentationOnlyMode() const { return m_presentationOnlyMode; }
    void setPresentationOnlyMode(bool presentationOnly) { m_presentationOnlyMode = presentationOnly; }
    QString subject() const { return m_subject; }
    void setSubject(const QString& subject) { m_subject = subject; }

    // The portal call's details.
    QString conferenceId() const { return m_conferenceId; }
    QString conferencePasscode() const { return m_conferencePasscode; }
    QString portalToken() const { return m_portalToken; }
    QUrl vqxpURL() const { return m_vqxpURL; }
    QUrl serviceGatewayURL() const { return m_serviceGatewayURL; }
    QUrl portalURL() const { return m_portalURL; }
    QString razuRuUserName() const { return m_razuRuUserName; }

private:
    QString m_remoteAddress;
    bool m_applyDialingRules = false;
    qint64 m_lineAppearanceId = -1;
    QString m_lineAppearanceOwner;
    KXCallType m_callType = KXCallType::SIP;
    bool m_presentationOnlyMode = false;
    QString m_subject;
    QString m_conferenceId;
    QString m_conferencePasscode;
    QString m_portalToken;
    QUrl m_vqxpURL;
    QUrl m_serviceGatewayURL;
    QUrl m_portalURL;
    QString m_razuRuUserName;
};
