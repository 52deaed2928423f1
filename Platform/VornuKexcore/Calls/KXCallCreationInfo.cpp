#include "KXCallCreationInfo.h"

KXCallCreationInfo::KXCallCreationInfo(qint64 lineAppearanceId, const QString& lineAppearanceOwner)
    : m_lineAppearanceId(lineAppearanceId), m_lineAppearanceOwner(lineAppearanceOwner) {}

std::shared_ptr<KXCallCreationInfo> KXCallCreationInfo::initRazuRuCallWithConferenceId(
    const QString& conferenceId, const QString& conferencePasscode, const QString& portalToken, const QUrl& vqxpURL,
    const QUrl& serviceGatewayURL, const QUrl& portalURL, const QString& razuRuUserName, const QString& remoteAddress,
    bool presentationOnlyMode) {
    auto info = std::make_shared<KXCallCreationInfo>();
    info->m_callType = KXCallType::HTTP;
    info->m_conferenceId = conferenceId;
    info->m_conferencePasscode = conferencePasscode;
    info->m_portalToken = portalToken;
    info->m_vqxpURL = vqxpURL;
    info->m_serviceGatewayURL = serviceGatewayURL;
    info->m_portalURL = portalURL;
    info->m_razuRuUserName = razuRuUserName;
    // The portal meeting is reached at its remote address, or by its conference id.
    info->m_remoteAddress = remoteAddress.isEmpty() ? conferenceId : remoteAddress;
    info->m_presentationOnlyMode = presentationOnlyMode;
    return info;
}
