#include "VQX3PortalURLParser.h"

#include "Platform/KXU/VQX3Log.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString PortalScheme = QStringLiteral("vornu");
const QString PortalMasked = QStringLiteral("*****");

bool portalSecretName(const QString& name) {
    return name.compare(QLatin1String("MeetingPasscode"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("CorrelationToken"), Qt::CaseInsensitive) == 0;
}

// The link with the values of its secret parameters replaced, as the log shows it.
QString portalMaskedLink(const QString& link) {
    static const QRegularExpression secrets(QStringLiteral("((?:^|[?&])(?i:MeetingPasscode|CorrelationToken)=)[^&]*"));
    QString masked = link;
    return masked.replace(secrets, QStringLiteral("\\1") + PortalMasked);
}

} // namespace

VQX3PortalURLAction VQX3PortalURLParser::actionForString(const QString& action) {
    if (action == QLatin1String("call")) {
        return VQX3PortalURLAction::Call;
    }
    if (action == QLatin1String("video")) {
        return VQX3PortalURLAction::Video;
    }
    if (action == QLatin1String("DeviceManagement")) {
        return VQX3PortalURLAction::DeviceManagement;
    }
    return VQX3PortalURLAction::None;
}

std::shared_ptr<VQX3PortalURLData> VQX3PortalURLParser::parse(const QUrl& url) {
    // The link as it came, still percent-encoded: it is split first and each name and
    // value decoded on its own, so an encoded "&" or "=" stays inside its value.
    const QString link = url.toString(QUrl::FullyEncoded);
    if (url.isEmpty() || link.isEmpty()) {
        VQX3Log::error("[%@] Empty URL!", ClassName);
        return nullptr;
    }
    VQX3Log::debug("[%@] Parsing URL: '%@'", ClassName, portalMaskedLink(link));
    if (url.scheme().compare(PortalScheme, Qt::CaseInsensitive) != 0) {
        VQX3Log::error("[%@] Invalid URL - Scheme: '%@' is not supported!", ClassName, url.scheme());
        return nullptr;
    }
    qsizetype prefix = url.scheme().size() + 1;
    while (prefix < link.size() && link.at(prefix) == QLatin1Char('/')) {
        ++prefix;
    }
    const QString body = link.mid(prefix);

    auto data = std::make_shared<VQX3PortalURLData>();
    QString word;
    for (const QString& candidate :
         {QStringLiteral("call"), QStringLiteral("video"), QStringLiteral("DeviceManagement")}) {
        if (body.startsWith(candidate, Qt::CaseInsensitive)) {
            word = candidate;
            break;
        }
    }
    if (word.isEmpty()) {
        VQX3Log::error("[%@] Invalid URL - Unsupported action!", ClassName);
        return nullptr;
    }
    VQX3Log::debug("[%@] action:%@ requested", ClassName, word);
    data->action = actionForString(word);
    qsizetype rest = word.size();
    if (rest < body.size() && body.at(rest) == QLatin1Char('?')) {
        ++rest;
    }
    QStringList pieces = body.mid(rest).split(QLatin1Char('&'));
    const auto decoded = [](const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); };

    if (data->action != VQX3PortalURLAction::DeviceManagement) {
        const QString bridge = pieces.isEmpty() ? QString() : decoded(pieces.first());
        if (bridge.isEmpty() || pieces.first().contains(QLatin1Char('='))) {
            VQX3Log::error("[%@] Invalid URL - Cannot find bridge number!", ClassName);
            return nullptr;
        }
        VQX3Log::debug("[%@] Bridge number: '%@'", ClassName, bridge);
        data->bridgeNumber = bridge;
        pieces.removeFirst();
    }

    const auto urlValue = [](const QString& value) {
        const QUrl made(value, QUrl::StrictMode);
        return made.isValid() && !made.isRelative() ? made : QUrl();
    };
    for (const QString& piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() < 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty()) {
            VQX3Log::warn("[%@] Invalid URL - Invalid parameter: '%@'", ClassName, portalMaskedLink(piece));
            continue;
        }
        const QString name = decoded(parts.at(0));
        const QString value = decoded(piece.mid(parts.at(0).size() + 1));
        VQX3Log::debug("[%@] Parameter: '%@' has value: '%@'", ClassName, name,
                       portalSecretName(name) ? PortalMasked : value);
        const auto is = [&name](const char* expected) {
            return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
        };
        if (is("MeetingID")) {
            data->meetingID = value;
        } else if (is("session_id")) {
            data->sessionID = value;
        } else if (is("MeetingPasscode")) {
            data->meetingPasscode = value;
        } else if (is("CorrelationToken")) {
            data->correlationToken = value;
        } else if (is("UserName")) {
            data->userName = value;
        } else if (is("ServiceGWURL")) {
            data->serviceGWURL = urlValue(value);
        } else if (is("vqxpUrl")) {
            data->VQXPURL = urlValue(value);
        } else if (is("AcBrandingUrl")) {
            data->ACBrandingURL = urlValue(value);
        } else if (is("portalURL")) {
            data->portalURL = urlValue(value);
        } else if (is("presentationOnly")) {
            if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
                data->presentationOnly = true;
            } else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                       value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) {
                data->presentationOnly = false;
            } else {
                VQX3Log::warn("[%@] Parameter: '%@' will use default value: '%@'", ClassName, name,
                              QString::number(int(data->presentationOnly)));
            }
        } else if (is("callbackURL")) {
            data->callbackURL = urlValue(value);
        } else if (is("subject")) {
            data->subject = value;
        } else {
            VQX3Log::warn("[%@] Skipping unsupported parameter: '%@'", ClassName, name);
        }
    }
    return data;
}
