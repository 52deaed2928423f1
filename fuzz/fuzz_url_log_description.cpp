// The log descriptions of links from outside: the protocol handler's and the core's.
// Neither keeps a query value of the input: every query piece shows as "*****" or
// as its name and "=*****", a fragment as "*****", and no user information shows.
#include "FuzzSupport.h"

#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"

#include <QUrl>

namespace {

void check(const QUrl& url, const QString& shown, const char* which) {
    const QString detail = QStringLiteral("%1\n%2 -> %3").arg(QString::fromLatin1(which), url.toString(), shown);
    const QString mask = QStringLiteral("*****");
    QString rest = shown;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        if (!url.hasFragment() || rest.mid(hash + 1) != mask) {
            FuzzSupport::fail("a fragment shows as the mask", detail);
        }
        rest.truncate(hash);
    }
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        if (!url.hasQuery()) {
            FuzzSupport::fail("a query shows only where there is one", detail);
        }
        const QStringList pieces = rest.mid(question + 1).split(QLatin1Char('&'));
        for (const QString& piece : pieces) {
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            const bool masked = piece.isEmpty() || piece == mask ||
                                (equals >= 0 && piece.mid(equals + 1) == mask && piece.count(QLatin1Char('=')) == 1);
            if (!masked) {
                FuzzSupport::fail("no query value survives", detail);
            }
        }
        rest.truncate(question);
    } else if (url.hasQuery()) {
        FuzzSupport::fail("a query is shown masked, not dropped", detail);
    }
    if (!QUrl(rest).userInfo().isEmpty()) {
        FuzzSupport::fail("no user information shows", detail);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    for (const QUrl& url : {QUrl(text, QUrl::StrictMode), QUrl(text, QUrl::TolerantMode)}) {
        if (!url.isValid()) {
            continue;
        }
        check(url, VQX3ProtocolHandler::logDescription(url), "protocol handler");
        check(url, VQX3RichObjectsDescriptions::maskedURLString(url), "core");
    }
    return 0;
}
