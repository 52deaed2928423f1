#pragma once

#include "VQX3EWSXMLNode.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VQXLXSDConfigurationData;

// Fetches the mail add-in's manifest from the provisioned address. The manifest is code
// that the mailbox will run for the user, so it is taken only over https with the
// server's certificate verified, only when it names the expected add-in, and, when a
// digest is configured, only when its SHA-256 digest matches.
class VQX3OutlookAddonManifestDownloader : public std::enable_shared_from_this<VQX3OutlookAddonManifestDownloader> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3OutlookAddonManifestDownloader");
    // The parsed manifest and the whole document; nothing on any failure.
    using Completion = std::function<void(const std::optional<VQX3EWSXMLNode>& manifest, const QByteArray& document)>;

    explicit VQX3OutlookAddonManifestDownloader(std::shared_ptr<VQXLXSDConfigurationData> configData);

    // Deployment settings: the address used when the configuration gives none, and the
    // expected digest (hexadecimal SHA-256; empty means no digest is checked). Read from
    // the bundle's information under these keys unless set.
    inline static const QString ManifestURLInfoKey = QStringLiteral("VQX3OutlookAddOnManifestURL");
    inline static const QString ManifestDigestInfoKey = QStringLiteral("VQX3OutlookAddOnManifestSHA256");
    static QUrl defaultManifestURL();
    static void setDefaultManifestURL(const QUrl& url);
    static QString expectedManifestDigest();
    static void setExpectedManifestDigest(const QString& digest);

    QUrl getManifestUrl() const;
    // The completion runs once on the main thread.
    void downloadUsingCompletionHandler(Completion completionHandler);

    // Whether a downloaded document is the expected add-in (Id and digest).
    static bool isExpectedManifest(const VQX3EWSXMLNode& manifest, const QByteArray& document);

private:
    std::shared_ptr<VQXLXSDConfigurationData> m_configData;
};
