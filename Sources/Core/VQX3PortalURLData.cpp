/*
 * Decides whether a link's data describes a meeting, and renders the data as one line of text for
 * logging.
 */
#include "VQX3PortalURLData.h"

namespace {

const QString PortalMasked = QStringLiteral("*****");

QString portalText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

} // namespace

bool VQX3PortalURLData::isMeetingURLData() const {
    return !ACBrandingURL.isEmpty() || (!meetingID.isEmpty() && !portalURL.isEmpty());
}

QString VQX3PortalURLData::description() const {
    // An empty value stays empty, so the log shows whether a pass code or token was present. The
    // mask has a fixed length and does not reveal the value's own.
    const auto secret = [](const QString& value) { return value.isEmpty() ? QStringLiteral("") : PortalMasked; };
    // Each arg call fills the lowest-numbered markers left, so the calls must keep this order: the
    // first takes %1 and %2, the one with eight values %4 to %11.
    return QStringLiteral("%1=%2 { action=%3 bridgeNumber=%4 meetingID=%5 sessionID=%6 meetingPasscode=%7 "
                          "correlationToken=%8 userName=%9 serviceGWURL=%10 VQXPURL=%11 ACBrandingURL=%12 "
                          "portalURL=%13 presentationOnly=%14 } ")
        .arg(ClassName, QString::asprintf("%p", static_cast<const void*>(this)))
        .arg(quint64(action))
        .arg(portalText(bridgeNumber), portalText(meetingID), portalText(sessionID), secret(meetingPasscode),
             secret(correlationToken), portalText(userName), serviceGWURL.toString(), VQXPURL.toString())
        .arg(ACBrandingURL.toString(), portalURL.toString())
        .arg(int(presentationOnly));
}
