#pragma once

#include "VQX3PortalBrandingDataRetrieverCredentialProvider.h"

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class KXDownloadService;

// A portal's branding of its conferences: a zip archive of files at an address from the
// portal, fetched, unpacked into a private folder and handed back as file name to
// content (the custom logo as an image, every other file as its bytes). The archive
// comes from outside: entries with absolute paths, ".." or links are refused, and the
// number of entries and the unpacked sizes are capped. The work files are removed once
// read.
class VQX3PortalBrandingDataRetriever {
public:
    inline static const QString ClassName = QStringLiteral("VQX3PortalBrandingDataRetriever");
    inline static const QString LogoFileName = QStringLiteral("ic_branding_customlogo.png");
    // The error numbers the portal's callers know (kept as fixed values on every system).
    static constexpr int InvalidArgumentErrno = 22;
    static constexpr int TimedOutErrno = 60;
    static constexpr int BadArchiveErrno = 85;

    struct Limits {
        int maximumEntries = 64;
        qint64 maximumEntrySize = 4 * 1024 * 1024;
        qint64 maximumTotalSize = 16 * 1024 * 1024;
    };

    using Completion = std::function<void(const std::optional<QVariantMap>& data, const std::optional<Error>& error)>;
    // A download of the archive into a folder; the completion gets the file's path or an
    // error. The handle it gives back cancels the download.
    using Download = std::function<std::function<void()>(
        const QUrl& url, const QString& folder, std::function<void(const QString& path, const std::optional<Error>&)>)>;

    using AuthenticationHandler = VQX3PortalBrandingDataRetrieverCredentialProvider::AuthenticationHandler;

    // The completion runs once, on the main thread; a time-out of 0 or less never ends
    // the request early. The archive comes through the SDK's download service (https
    // only), whose credential challenges go to the authentication handler; without a
    // handler a protected archive fails. A time-out cancels the download and answers a
    // pending challenge with no credential.
    static void retrieveBrandingDataFromURL(const QUrl& url, double timeout,
                                            const std::shared_ptr<KXDownloadService>& downloadService,
                                            AuthenticationHandler authenticationHandler, Completion completion);
    // The same over any download (tests).
    static void retrieveBrandingDataFromURL(const QUrl& url, double timeout, Download download, Completion completion);

    // Unpacks the archive's top-level files into the folder (made, private to the user)
    // and reads them; entries in sub-folders are left out. Runs on any thread.
    // When the unpacked folder cannot be listed, the listing's error is also given.
    static std::optional<QVariantMap> unpackArchive(const QString& archivePath, const QString& folder,
                                                    const Limits& limits, QString* failure,
                                                    std::optional<Error>* listingError = nullptr);
    // The folder's top-level files: the logo as an image, the others as their bytes;
    // nothing and the error when the folder cannot be listed.
    static std::optional<QVariantMap> brandingFolderData(const QString& folder, std::optional<Error>* listingError);
    // The data as the log shows it: each file's name with its image size or byte count
    // in place of its contents.
    static QVariantMap brandingDataSummary(const QVariantMap& data);
    // Why an entry name cannot be unpacked, or nothing when it can.
    static std::optional<QString> refusalForEntryName(const QString& name);

    // A download through the service, answering its challenges through a provider with
    // the handler; cancelling it cancels both.
    static Download downloadWithService(const std::shared_ptr<KXDownloadService>& downloadService,
                                        AuthenticationHandler authenticationHandler);
};
