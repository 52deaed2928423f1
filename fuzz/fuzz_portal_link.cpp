// The install manager's portal links ("vornuim://…?portalURI=<address with
// session_id=…>"), from web pages. Whatever the link, no text the log shows names the
// session id: each one, read as a link again, gives the mask or no session id, the
// payload line shows only the mask, and no control character reaches a line raw.
#include "FuzzSupport.h"

#include "InstallManager/VQX3IMAppDelegate.h"

#include <QUrl>

namespace {

const QString Mask = QStringLiteral("*****");

void checkShown(VQX3IMAppDelegate& delegate, const QString& shown, const QString& prefix, const QString& input) {
    for (const QChar c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) {
            FuzzSupport::fail("no control character reaches a log line", input + QStringLiteral("\n-> ") + shown);
        }
    }
    const auto again = delegate.parse(QUrl(prefix + shown));
    if (again && again->value(QStringLiteral("session_id")).toString() != Mask) {
        FuzzSupport::fail("a logged text names no session id",
                          input + QStringLiteral("\n-> ") + shown + QStringLiteral("\n-> ") +
                              again->value(QStringLiteral("session_id")).toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VQX3IMAppDelegate delegate;
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QUrl url(text);
    const auto link = delegate.parse(url);
    // What the log shows of the process arguments and of a link that fails to parse.
    checkShown(delegate, VQX3IMAppDelegate::maskedSessionID(text), QString(), text);
    checkShown(delegate, VQX3IMAppDelegate::maskedSessionID(url.toString(QUrl::FullyEncoded)), QString(), text);
    if (!link) {
        return 0;
    }
    // What the log shows of the portal address it posts to.
    const QString portal = link->value(QStringLiteral("portalURI")).toString();
    checkShown(delegate, VQX3IMAppDelegate::maskedSessionID(portal), QStringLiteral("vornuim://x?portalURI="), text);
    const QString session = link->value(QStringLiteral("session_id")).toString();
    const QString payload = QStringLiteral("session_id=") + delegate.escape(session);
    if (!session.isEmpty() && VQX3IMAppDelegate::maskedSessionID(payload) != QStringLiteral("session_id=") + Mask) {
        FuzzSupport::fail("the payload line shows the mask", text + QStringLiteral("\n-> ") + payload);
    }
    return 0;
}
