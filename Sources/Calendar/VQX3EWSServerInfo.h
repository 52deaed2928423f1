#pragma once

#include <QString>
#include <QUrl>

#include <memory>

// The services URL of a calendar server and the Exchange version requests name to it.
class VQX3EWSServerInfo {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSServerInfo");
    enum Version : quint32 {
        Exchange2007 = 0,
        Exchange2007_SP1 = 1,
        Exchange2010 = 2,
        Exchange2010_SP1 = 3,
        Exchange2010_SP2 = 4,
        Exchange2013 = 5,
        Exchange2013_SP1 = 6,
    };
    // Who asks for a version by name: 0 server validation and autodiscover, 1 the mail
    // add-in's version check.
    enum Caller : quint32 { CallerValidation = 0, CallerOutlookAddOn = 1 };

    // Nothing (with the invalid-parameter line) for an empty URL.
    static std::shared_ptr<VQX3EWSServerInfo> make(const QUrl& URL, quint32 version = preferredVersion());

    const QUrl& URL() const { return m_URL; }
    quint32 version() const { return m_version; }
    QString versionString() const { return stringWithServerVersion(m_version); }
    bool isEqual(const VQX3EWSServerInfo& other) const { return m_version == other.m_version && m_URL == other.m_URL; }
    QString description() const;

    static quint32 preferredVersion() { return Exchange2010_SP1; }
    static bool isSupportedVersion(quint32 version) { return version > Exchange2010; }
    static quint32 outlookAddonSupportedVersion() { return Exchange2013_SP1; }
    static bool isOutlookAddOnSupportedVersion(quint32 version) { return version >= outlookAddonSupportedVersion(); }
    // A null text outside 0 to 6.
    static QString stringWithServerVersion(quint32 version);
    // The number of a version name; the caller's default for any other name.
    static quint32 serverVersionWithString(const QString& name, quint32 caller);
    // A configured server text as a services URL ("/EWS/Exchange.asmx"); empty when the
    // text gives no scheme or host.
    static QUrl servicesURLWithtString(const QString& text);

    VQX3EWSServerInfo(QUrl URL, quint32 version) : m_URL(std::move(URL)), m_version(version) {}

private:
    QUrl m_URL;
    quint32 m_version;
};
