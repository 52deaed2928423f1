// Messaging links ("vornu:message?a,b&subject=…&MessageBody=…&callbackURL=…"), from
// other programs and web pages. Whatever the link, parsing ends; an accepted link has
// the message action and at least one participant entry, its body is cut near 280
// characters, and its callback address is an http or https address with a host, or
// none at all.
#include "FuzzSupport.h"

#include "Sources/Messaging/VQX3MessagingURLParser.h"

#include <QUrl>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    for (const auto& link : {VQX3MessagingURLParser::parse(text), VQX3MessagingURLParser::parse(QUrl(text))}) {
        if (!link) {
            continue;
        }
        if (link->action != 1 || link->participants.isEmpty()) {
            FuzzSupport::fail("an accepted link is a message link with participants", text);
        }
        // A composed character at the cut may run on, but never far.
        if (link->messageBody && link->messageBody->size() > VQX3MessagingURLParser::MaxMessageBodyLength + 64 &&
            VQX3MessagingURLParser::limitedMessageBody(*link->messageBody) != *link->messageBody) {
            FuzzSupport::fail("the body is cut", text);
        }
        const QUrl& callback = link->callbackURL;
        if (!callback.isEmpty()) {
            const QString scheme = callback.scheme().toLower();
            if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || callback.host().isEmpty()) {
                FuzzSupport::fail("only web callbacks are kept", text + QStringLiteral("\n-> ") + callback.toString());
            }
        }
    }
    return 0;
}
