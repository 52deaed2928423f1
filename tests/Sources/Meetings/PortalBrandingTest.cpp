#include "Sources/Meetings/VQX3PortalBrandingDataRetriever.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Portal/SimulatedPortalServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Portal/KXDownloadService.h"
#include "Platform/VornuKexcore/User/KXChallenge.h"
#include "Platform/VornuKexcore/User/KXCredential.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

namespace {

struct ZipEntry {
    QString name;
    QByteArray bytes;
    bool link = false;
};

QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString writeZip(const QString& path, const QList<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(archive);
    for (const ZipEntry& entry : entries) {
        if (entry.name.endsWith(QLatin1Char('/'))) {
            zip_dir_add(archive, entry.name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        void* copy = malloc(size_t(entry.bytes.size()));
        memcpy(copy, entry.bytes.constData(), size_t(entry.bytes.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), 1);
        const zip_int64_t index = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << entry.name.toStdString();
        if (entry.link) {
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        }
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

} // namespace

TEST(PortalBrandingTest, AGoodArchiveGivesTheLogoAsAnImageAndOtherTopLevelFilesAsBytes) {
    QTemporaryDir work;
    const QString archive = writeZip(work.filePath(QStringLiteral("good.zip")),
                                     {{QStringLiteral("IC_BRANDING_CUSTOMLOGO.PNG"), pngBytes()},
                                      {QStringLiteral("colors.json"), QByteArray("{\"accent\":\"#123456\"}")},
                                      {QStringLiteral("extra/"), {}},
                                      {QStringLiteral("extra/ignored.txt"), QByteArray("x")}});
    QString failure;
    const QString folder = work.filePath(QStringLiteral("good.zip-content"));
    const auto data = VQX3PortalBrandingDataRetriever::unpackArchive(archive, folder, {}, &failure);
    ASSERT_TRUE(data) << failure.toStdString();
    EXPECT_EQ(data->keys(), (QStringList{QStringLiteral("IC_BRANDING_CUSTOMLOGO.PNG"), QStringLiteral("colors.json")}));
    EXPECT_EQ(data->value(QStringLiteral("IC_BRANDING_CUSTOMLOGO.PNG")).value<QImage>().size(), QSize(4, 4));
    EXPECT_EQ(data->value(QStringLiteral("colors.json")).toByteArray(), QByteArray("{\"accent\":\"#123456\"}"));
    EXPECT_EQ(QFile(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions{});
}

TEST(PortalBrandingTest, ArchivesThatLeaveTheFolderLinkOutOrGrowTooLargeAreRefusedWholly) {
    const struct {
        const char* label;
        QList<ZipEntry> entries;
        VQX3PortalBrandingDataRetriever::Limits limits;
    } cases[] = {
        {"parent", {{QStringLiteral("logo.png"), "ok"}, {QStringLiteral("../x"), "escape"}}, {}},
        {"nested parent", {{QStringLiteral("a/../../x"), "escape"}}, {}},
        {"absolute", {{QStringLiteral("/tmp/lorimel-absolute"), "escape"}}, {}},
        {"link", {{QStringLiteral("logo.png"), "/etc/passwd", true}}, {}},
        {"entry size", {{QStringLiteral("big.bin"), QByteArray(5000, 'a')}}, {64, 4096, 1 << 20}},
        {"total size",
         {{QStringLiteral("a.bin"), QByteArray(3000, 'a')}, {QStringLiteral("b.bin"), QByteArray(3000, 'b')}},
         {64, 4096, 5000}},
        {"entries",
         {{QStringLiteral("a"), "1"}, {QStringLiteral("b"), "2"}, {QStringLiteral("c"), "3"}},
         {2, 4096, 1 << 20}},
    };
    for (const auto& c : cases) {
        QTemporaryDir work;
        const QString archive = writeZip(work.filePath(QStringLiteral("bad.zip")), c.entries);
        QString failure;
        const QString folder = work.filePath(QStringLiteral("content"));
        EXPECT_FALSE(VQX3PortalBrandingDataRetriever::unpackArchive(archive, folder, c.limits, &failure)) << c.label;
        EXPECT_FALSE(failure.isEmpty()) << c.label;
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.label << ": nothing is written before every entry is judged";
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/lorimel-absolute")));
        EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("x"))));
    }
    QString failure;
    EXPECT_FALSE(VQX3PortalBrandingDataRetriever::unpackArchive(QStringLiteral("/nonexistent.zip"),
                                                                QStringLiteral("/tmp/never"), {}, &failure));
}

TEST(PortalBrandingTest, TheRequestEndsOnceWithTheDataATimeOutOrTheArchivesErrorAndLeavesNothingBehind) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    QTemporaryDir work;
    const QString good = writeZip(work.filePath(QStringLiteral("good.zip")), {{QStringLiteral("a.txt"), "A"}});
    const QString bad = writeZip(work.filePath(QStringLiteral("bad.zip")), {{QStringLiteral("../a.txt"), "A"}});
    QString downloadFolder;
    std::function<void(const QString&, const std::optional<Error>&)> finishDownload;
    int cancelled = 0;
    const auto download = [&](const QUrl&, const QString& folder,
                              std::function<void(const QString&, const std::optional<Error>&)> done) {
        downloadFolder = folder;
        finishDownload = std::move(done);
        return std::function<void()>([&cancelled] { ++cancelled; });
    };
    struct Answer {
        int calls = 0;
        std::optional<QVariantMap> data;
        std::optional<Error> error;
    };
    const auto run = [&](const QString& archive, double timeout, bool advance) {
        auto answer = std::make_shared<Answer>();
        VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(
            QUrl(QStringLiteral("https://portal.example.test/branding.zip")), timeout, download,
            [answer](const auto& data, const auto& error) {
                ++answer->calls;
                answer->data = data;
                answer->error = error;
            });
        if (advance) {
            clock->advance(timeout + 0.1);
        }
        // The download lands in its folder; the retriever takes the file from there.
        QDir().mkpath(downloadFolder);
        const QString path = QDir(downloadFolder).filePath(QStringLiteral("branding.zip"));
        QFile::copy(archive, path);
        finishDownload(path, std::nullopt);
        EXPECT_TRUE(TestSupport::runUntil([&] { return answer->calls > 0 && !QFileInfo::exists(downloadFolder); }));
        TestSupport::processEvents();
        return answer;
    };
    const auto ok = run(good, 30.0, false);
    EXPECT_EQ(ok->calls, 1);
    ASSERT_TRUE(ok->data);
    EXPECT_EQ(ok->data->value(QStringLiteral("a.txt")).toByteArray(), QByteArray("A"));
    EXPECT_FALSE(QFileInfo::exists(downloadFolder)) << "the archive and its folder are removed once read";

    const auto refused = run(bad, 0, false);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code(), VQX3PortalBrandingDataRetriever::BadArchiveErrno);

    const auto late = run(good, 3.0, true);
    EXPECT_EQ(late->calls, 1) << "a download that ends after the time-out delivers nothing more";
    ASSERT_TRUE(late->error);
    EXPECT_EQ(late->error->code(), VQX3PortalBrandingDataRetriever::TimedOutErrno);
    EXPECT_EQ(cancelled, 1);

    std::optional<Error> missing;
    VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(
        QUrl(), 3.0, download, [&](const auto&, const auto& error) { missing = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return missing.has_value(); }));
    EXPECT_EQ(missing->code(), VQX3PortalBrandingDataRetriever::InvalidArgumentErrno);
    Clock::setCurrent(nullptr);
}

// A protected archive of a portal, fetched through the SDK's download service: the
// challenge goes to the authentication handler, whose credential opens it; without a
// handler it fails; a handler that never answers ends in the time-out, once.
TEST(PortalBrandingTest, AProtectedArchiveIsOpenedByTheHandlersCredentialOnly) {
    QTemporaryDir work;
    const QString archive = writeZip(work.filePath(QStringLiteral("b.zip")), {{QStringLiteral("a.txt"), "A"}});
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto* demo =
        SimulatedDeployment::shared().store<SimulatedPortalServer>().portal(SimulatedPortalServer::DemoPortalHost);
    demo->files.insert(QStringLiteral("/branding.zip"), file.readAll());
    demo->protectedFiles.append(QStringLiteral("/branding.zip"));
    const QUrl url(QStringLiteral("https://meet.demo.lorimel.test/branding.zip"));
    const auto service = KXDownloadService::create();
    struct Answer {
        int calls = 0;
        std::optional<QVariantMap> data;
        std::optional<Error> error;
    };
    const auto fetch = [&](double timeout, VQX3PortalBrandingDataRetriever::AuthenticationHandler handler) {
        auto answer = std::make_shared<Answer>();
        VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(url, timeout, service, std::move(handler),
                                                                     [answer](const auto& data, const auto& error) {
                                                                         ++answer->calls;
                                                                         answer->data = data;
                                                                         answer->error = error;
                                                                     });
        EXPECT_TRUE(TestSupport::runUntil([&] { return answer->calls > 0; }));
        TestSupport::processEvents();
        return answer;
    };
    int asked = 0;
    const auto opened = fetch(30.0, [&](const std::shared_ptr<KXChallenge>& challenge, auto completion) {
        ++asked;
        EXPECT_EQ(challenge->host(), SimulatedPortalServer::DemoPortalHost);
        completion(
            std::make_shared<KXCredential>(QStringLiteral("alice@demo.lorimel.test"), QStringLiteral("alice-demo")));
    });
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(opened->data);
    EXPECT_EQ(opened->data->value(QStringLiteral("a.txt")).toByteArray(), QByteArray("A"));

    const auto refused = fetch(30.0, {});
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code(), KXDownloadService::UnauthorizedCode);

    // The handler never answers; the time-out ends the request and the challenge.
    const auto late = fetch(0.2, [](const std::shared_ptr<KXChallenge>&, auto) {});
    ASSERT_TRUE(late->error);
    EXPECT_EQ(late->error->code(), VQX3PortalBrandingDataRetriever::TimedOutErrno);
    EXPECT_EQ(late->calls, 1);
    resetSharedInstances();
}
