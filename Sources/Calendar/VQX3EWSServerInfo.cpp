#include "VQX3EWSServerInfo.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"

#include <QStringList>

namespace {

const QStringList& VQX3EWSServerInfoNames() {
    static const QStringList names{QStringLiteral("Exchange2007"),     QStringLiteral("Exchange2007_SP1"),
                                   QStringLiteral("Exchange2010"),     QStringLiteral("Exchange2010_SP1"),
                                   QStringLiteral("Exchange2010_SP2"), QStringLiteral("Exchange2013"),
                                   QStringLiteral("Exchange2013_SP1")};
    return names;
}

} // namespace

std::shared_ptr<VQX3EWSServerInfo> VQX3EWSServerInfo::make(const QUrl& URL, quint32 version) {
    if (URL.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithURL:version:"), QStringLiteral("URL"));
        return nullptr;
    }
    return std::make_shared<VQX3EWSServerInfo>(URL, version);
}

QString VQX3EWSServerInfo::description() const {
    return cocoaFormat(QStringLiteral("{ URL='%@' Version=%@ }"), m_URL.toString(), versionString());
}

QString VQX3EWSServerInfo::stringWithServerVersion(quint32 version) {
    return version < quint32(VQX3EWSServerInfoNames().size()) ? VQX3EWSServerInfoNames().at(int(version)) : QString();
}

quint32 VQX3EWSServerInfo::serverVersionWithString(const QString& name, quint32 caller) {
    const qsizetype index = VQX3EWSServerInfoNames().indexOf(name);
    if (!name.isEmpty() && index >= 0) {
        return quint32(index);
    }
    return caller == CallerOutlookAddOn ? outlookAddonSupportedVersion() : preferredVersion();
}

QUrl VQX3EWSServerInfo::servicesURLWithtString(const QString& text) {
    VQX3Log::info(QStringLiteral("[%@] Creating EWS service URL with string: '%@'"), ClassName,
                  VQX3RichObjectsDescriptions::maskedURLString(QUrl(text.trimmed())));
    QString trimmed = text;
    while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t')) {
        trimmed.remove(0, 1);
    }
    while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t')) {
        trimmed.chop(1);
    }
    if (trimmed.isEmpty()) {
        return {};
    }
    if (!trimmed.startsWith(QLatin1String("https://")) && !trimmed.startsWith(QLatin1String("http://"))) {
        trimmed.prepend(QStringLiteral("https://"));
    }
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return {};
    }
    url.setPath(QStringLiteral("/EWS/Exchange.asmx"));
    VQX3Log::info(QStringLiteral("[%@] EWS service URL: '%@'"), ClassName,
                  VQX3RichObjectsDescriptions::maskedURLString(url));
    return url;
}
