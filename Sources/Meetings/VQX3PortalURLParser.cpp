/*
 * Turns a link of the portal's scheme into a data object holding an action, a bridge number and
 * named parameters. The parser checks the scheme, matches the action word at the start of the
 * body, takes the bridge number where the action needs one, and hands the remaining pieces one by
 * one to the parameter reader. Errors in the scheme, action or bridge number give a null result,
 * while a bad parameter is only logged and skipped. Two tables map parameter names to fields of
 * the data object.
 */
#include "VQX3PortalURLParser.h"

#include "Platform/KXU/VQX3Log.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString PortalScheme = QStringLiteral("vornu");
const QString PortalMasked = QStringLiteral("*****");

// Decides whether a single parameter's value is logged. A new secret name has to be added here and
// in the expression below, which masks whole links.
bool portalSecretName(const QString& name) {
    return name.compare(QLatin1String("MeetingPasscode"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("CorrelationToken"), Qt::CaseInsensitive) == 0;
}

// The link with the values of its secret parameters replaced, as the log shows it.
QString portalMaskedLink(const QString& link) {
    // The name must follow the start of the text, "?" or "&", so the expression works on a whole
    // link and on a lone piece. "12&MeetingPasscode=99&UserName=Ann" becomes
    // "12&MeetingPasscode=*****&UserName=Ann".
    static const QRegularExpression secrets(QStringLiteral("((?:^|[?&])(?i:MeetingPasscode|CorrelationToken)=)[^&]*"));
    QString masked = link;
    return masked.replace(secrets, QStringLiteral("\\1") + PortalMasked);
}

QString portalDecoded(const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

// The parameters that carry a text and those that carry an absolute link, by name (any
// case).
struct PortalTextParameter {
    const char* name;
    QString VQX3PortalURLData::*field;
};
// Each row pairs a name with a pointer to the member it fills, so another text parameter needs a
// new row and no new branch.
const PortalTextParameter kPortalTextParameters[] = {
    {"MeetingID", &VQX3PortalURLData::meetingID},
    {"session_id", &VQX3PortalURLData::sessionID},
    {"MeetingPasscode", &VQX3PortalURLData::meetingPasscode},
    {"CorrelationToken", &VQX3PortalURLData::correlationToken},
    {"UserName", &VQX3PortalURLData::userName},
    {"subject", &VQX3PortalURLData::subject},
};
struct PortalLinkParameter {
    const char* name;
    QUrl VQX3PortalURLData::*field;
};
const PortalLinkParameter kPortalLinkParameters[] = {
    {"ServiceGWURL", &VQX3PortalURLData::serviceGWURL},   {"vqxpUrl", &VQX3PortalURLData::VQXPURL},
    {"AcBrandingUrl", &VQX3PortalURLData::ACBrandingURL}, {"portalURL", &VQX3PortalURLData::portalURL},
    {"callbackURL", &VQX3PortalURLData::callbackURL},
};

// A link parameter's value, or nothing when it is not a valid absolute link.
QUrl portalLinkValue(const QString& value) {
    // Strict mode rejects malformed text instead of repairing it. A value without a scheme, such
    // as "portal/page", is relative and gives the empty link.
    const QUrl made(value, QUrl::StrictMode);
    return made.isValid() && !made.isRelative() ? made : QUrl();
}

// "true"/"yes" and "false"/"no" (any case); anything else keeps the default.
void readPresentationOnly(VQX3PortalURLData& data, const QString& name, const QString& value) {
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
        data.presentationOnly = true;
    } else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
               value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) {
        data.presentationOnly = false;
    } else {
        // The value kept is whatever the field holds at this point, which an earlier piece may
        // have set; it is logged as 0 or 1.
        VQX3Log::warn("[%@] Parameter: '%@' will use default value: '%@'", VQX3PortalURLParser::ClassName, name,
                      QString::number(int(data.presentationOnly)));
    }
}

// One "name=value" piece of the link: a piece without both is skipped with a warning, and
// so is a name the link does not know.
void readPortalParameter(VQX3PortalURLData& data, const QString& piece) {
    const QString& ClassName = VQX3PortalURLParser::ClassName;
    const QStringList parts = piece.split(QLatin1Char('='));
    if (parts.size() < 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty()) {
        VQX3Log::warn("[%@] Invalid URL - Invalid parameter: '%@'", ClassName, portalMaskedLink(piece));
        return;
    }
    const QString name = portalDecoded(parts.at(0));
    // Taken from the piece, not from the split parts, so that later equals signs survive: for
    // "subject=a=b" the name has 7 characters and the value starts at position 8, giving "a=b".
    const QString value = portalDecoded(piece.mid(parts.at(0).size() + 1));
    VQX3Log::debug("[%@] Parameter: '%@' has value: '%@'", ClassName, name,
                   portalSecretName(name) ? PortalMasked : value);
    const auto is = [&name](const char* expected) {
        return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
    };
    for (const auto& parameter : kPortalTextParameters) {
        if (is(parameter.name)) {
            // A repeated name overwrites the earlier value, so the last one counts.
            data.*parameter.field = value;
            return;
        }
    }
    for (const auto& parameter : kPortalLinkParameters) {
        if (is(parameter.name)) {
            data.*parameter.field = portalLinkValue(value);
            return;
        }
    }
    if (is("presentationOnly")) {
        readPresentationOnly(data, name, value);
        return;
    }
    VQX3Log::warn("[%@] Skipping unsupported parameter: '%@'", ClassName, name);
}

} // namespace

// Matches case exactly, unlike the parser, which passes in its own spelling of the word; "CALL"
// given directly yields no action.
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
        // Case has to be ignored because QUrl lowercases a host, and in the "//" form the action
        // word stands in the host's place. The word kept is the candidate's spelling, which the
        // exact match in actionForString needs.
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
    // The question mark is optional: "call?123" and "call123" both leave "123".
    if (rest < body.size() && body.at(rest) == QLatin1Char('?')) {
        ++rest;
    }
    QStringList pieces = body.mid(rest).split(QLatin1Char('&'));

    if (data->action != VQX3PortalURLAction::DeviceManagement) {
        const QString bridge = pieces.isEmpty() ? QString() : portalDecoded(pieces.first());
        // The equals sign is looked for in the undecoded piece, so "call?MeetingID=5" is refused
        // as lacking a bridge number, while an encoded "%3D" inside a number is allowed.
        if (bridge.isEmpty() || pieces.first().contains(QLatin1Char('='))) {
            VQX3Log::error("[%@] Invalid URL - Cannot find bridge number!", ClassName);
            return nullptr;
        }
        VQX3Log::debug("[%@] Bridge number: '%@'", ClassName, bridge);
        data->bridgeNumber = bridge;
        // Removed so that the loop below does not report the bridge number as an invalid
        // parameter.
        pieces.removeFirst();
    }

    // Device management without parameters still leaves one empty piece from the split; it is
    // logged as invalid and skipped, and the data is returned all the same.
    for (const QString& piece : pieces) {
        readPortalParameter(*data, piece);
    }
    return data;
}
