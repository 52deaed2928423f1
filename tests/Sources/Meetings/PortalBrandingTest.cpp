/*
 * Checks how a portal's branding archive is downloaded, unpacked and opened with credentials.
 * writeZip builds the archives, which reach the retriever directly as files, through a hand-driven
 * download function, from the simulated portal or from BrandingServer over real TLS. Each
 * request's callback fills a shared Answer while the test runs the event loop until it has been
 * called. The tests change process-wide state such as the clock, the extra CA certificates, the
 * default container and the settings override, so the order of set-up and reset matters.
 */
#include "Sources/Meetings/VQX3PortalBrandingDataRetriever.h"
#include "fixtures/ComponentAssembly/DefaultContainerMeetingsSession.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Portal/SimulatedPortalServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Portal/KXDownloadService.h"
#include "Platform/VornuKexcore/User/KXChallenge.h"
#include "Platform/VornuKexcore/User/KXCredential.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VornuKexcore/Portal/KXUnifiedPortalService.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "support/TestSupport.h"

#include "MeetingsTestSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

namespace {

// A name ending in a slash makes a folder entry and its bytes are ignored. With link set, the
// entry is a Unix symbolic link and the bytes are the path it points to.
struct ZipEntry {
    QString name;
    QByteArray bytes;
    bool link = false;
};

// Encodes in memory: the buffer writes through to bytes, so the array is filled once save returns.
// The 4 by 4 size is what the logo test later reads back from the decoded image.
QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes the entries in the given order under exactly the names given, including ones such as
// "../x" that a careful tool would not produce. An existing file at the path is replaced. The path
// is returned so that the call can be used as an initialiser.
QString writeZip(const QString& path, const QList<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(archive);
    for (const ZipEntry& entry : entries) {
        if (entry.name.endsWith(QLatin1Char('/'))) {
            zip_dir_add(archive, entry.name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip reads the source only when the archive is closed, so the data must outlive this
        // loop step. The copy comes from malloc because the last argument of zip_source_buffer, 1,
        // hands it to libzip, which releases it with free.
        void* copy = malloc(size_t(entry.bytes.size()));
        memcpy(copy, entry.bytes.constData(), size_t(entry.bytes.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), 1);
        const zip_int64_t index = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << entry.name.toStdString();
        if (entry.link) {
            // Zip keeps the Unix mode in the upper 16 bits of the external attributes. S_IFLNK |
            // 0777 is octal 120777, or 0xA1FF, which shifts to 0xA1FF0000. The cast comes before
            // the shift because that value does not fit a signed 32-bit int.
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        }
    }
    // The file is written here and not before, so a failed close means there is no usable archive.
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

// Runs the command line tool inside the folder, so the arguments can use bare file names. A tool
// that is not installed, runs longer than 30 seconds or exits with an error gives false.
bool openssl(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

// A file that cannot be opened gives an empty array, not an error.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A loopback HTTPS server with a certificate of a test CA: it serves one archive to a
// request with the right Basic credentials and challenges every other one.
class BrandingServer {
public:
    // Makes a CA, then a server key with a signing request, then signs that request with the CA,
    // and only then loads the results and listens. Each step needs the files of the one before.
    // The first failure leaves ready false and skips the later openssl calls, so a test must check
    // ready before it uses the server.
    BrandingServer(const QString& folder, QByteArray archive, const QString& account, const QString& password)
        : m_archive(std::move(archive)), m_expected((account + QLatin1Char(':') + password).toUtf8().toBase64()) {
        ready = openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                         "-days", "2", "-subj", "/CN=Lorimel Branding CA"},
                        folder) &&
                openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                         "/CN=localhost"},
                        folder);
        // The client compares the host in the address with the certificate's alternative names.
        // They are given in a file at signing time because "x509 -req" does not by default take
        // extensions over from the request.
        QFile extensions(QDir(folder).filePath(QStringLiteral("san.ext")));
        ready =
            ready && extensions.open(QIODevice::WriteOnly) && extensions.write("subjectAltName=DNS:localhost\n") > 0;
        // Closing flushes the text to disk, where the openssl process below has to find it.
        extensions.close();
        ready = ready && openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                  "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.ext"},
                                 folder);
        // Handed out so that a test can add it to the accepted authorities; without that the
        // client would reject the server's certificate.
        ca = QSslCertificate(readFile(QDir(folder).filePath(QStringLiteral("ca.pem"))));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(
            QSslCertificate(readFile(QDir(folder).filePath(QStringLiteral("server.pem")))));
        configuration.setPrivateKey(QSslKey(readFile(QDir(folder).filePath(QStringLiteral("server.key"))), QSsl::Rsa));
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
            // One signal may find several connections waiting, so the loop goes on until none is
            // left.
            while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
        // No port is given, so the system picks a free one, and url() reads it back. The address
        // is therefore valid only after this call.
        ready = ready && m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("https://localhost:%1/branding.zip").arg(m_server.serverPort())); }
    bool ready = false;
    QSslCertificate ca;
    int requests = 0;
    // Every Authorization header that reached the server.
    QList<QByteArray> authorizations;

private:
    // Gathers one request, notes its Authorization header, and answers with the archive or with a
    // challenge. The connection is closed after each answer, so a second attempt arrives on a new
    // socket with an empty buffer.
    void answer(QSslSocket* socket) {
        m_buffers[socket] += socket->readAll();
        const QByteArray request = m_buffers[socket];
        // A request can arrive in pieces. The blank line ends the headers; until it is there, the
        // part read so far stays in the buffer and the next readyRead continues.
        if (!request.contains("\r\n\r\n")) {
            return;
        }
        m_buffers.remove(socket);
        ++requests;
        for (const QByteArray& line : request.split('\n')) {
            // Header names ignore case, so the line is lowered for the comparison only. The name
            // with its colon is 14 characters long, and trimming removes the blank after it and
            // the carriage return left by the split.
            if (line.toLower().startsWith("authorization:")) {
                authorizations << line.mid(14).trimmed();
            }
        }
        // The list spans all requests, so its last entry may belong to an earlier one. The second
        // check makes sure that this request carried a header itself.
        const bool authorized = authorizations.size() > 0 && authorizations.last() == "Basic " + m_expected &&
                                request.toLower().contains("authorization:");
        // The realm sent here is what the challenge test expects to see in its handler.
        QByteArray response = authorized ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n")
                                         : QByteArray("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic "
                                                      "realm=\"branding\"\r\n");
        const QByteArray body = authorized ? m_archive : QByteArray();
        response += "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        socket->write(response);
        // Qt sends what is still waiting to be written before it closes the connection, so the
        // answer is not cut off.
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QByteArray m_archive;
    QByteArray m_expected;
    // The unfinished request of each open connection, removed once its headers are complete.
    QHash<QSslSocket*, QByteArray> m_buffers;
};

// Puts one client into the container. Its singleton scope means that a later lookup meets the same
// client, and with it the credentials the test has stored in its cache.
class PortalClientAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("PortalClientAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQXLClient>(
            QStringLiteral("client"), VQX3Scope::LazySingleton,
            [](VQX3Resolution&) { return std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>()); })};
    }
};

} // namespace

TEST(PortalBrandingTest, AGoodArchiveGivesTheLogoAsAnImageAndOtherTopLevelFilesAsBytes) {
    QTemporaryDir work;
    // The entries cover the three outcomes: a logo that is decoded to an image, a plain top-level
    // file that stays bytes, and a subfolder whose file must not appear in the result.
    const QString archive = writeZip(work.filePath(QStringLiteral("good.zip")),
                                     {{QStringLiteral("IC_BRANDING_CUSTOMLOGO.PNG"), pngBytes()},
                                      {QStringLiteral("colors.json"), QByteArray("{\"accent\":\"#123456\"}")},
                                      {QStringLiteral("extra/"), {}},
                                      {QStringLiteral("extra/ignored.txt"), QByteArray("x")}});
    QString failure;
    const QString folder = work.filePath(QStringLiteral("good.zip-content"));
    const auto data = VQX3PortalBrandingDataRetriever::unpackArchive(archive, folder, {}, &failure);
    ASSERT_TRUE(data) << failure.toStdString();
    // The map sorts its keys by character code, so the upper-case "I" comes before the lower-case
    // "c".
    EXPECT_EQ(data->keys(), (QStringList{QStringLiteral("IC_BRANDING_CUSTOMLOGO.PNG"), QStringLiteral("colors.json")}));
    EXPECT_EQ(data->value(QStringLiteral("IC_BRANDING_CUSTOMLOGO.PNG")).value<QImage>().size(), QSize(4, 4));
    EXPECT_EQ(data->value(QStringLiteral("colors.json")).toByteArray(), QByteArray("{\"accent\":\"#123456\"}"));
    // Masks the read bits of group and others; none may be set, so only the owner can list the
    // unpacked files.
    EXPECT_EQ(QFile(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions{});
}

TEST(PortalBrandingTest, AFolderThatCannotBeListedGivesTheListingsErrorAndTheLogDescribesTheData) {
    std::optional<Error> listingError;
    EXPECT_FALSE(
        VQX3PortalBrandingDataRetriever::brandingFolderData(QStringLiteral("/nonexistent/branding"), &listingError));
    ASSERT_TRUE(listingError);
    // The error carries the system's errno, here that of a folder that does not exist.
    EXPECT_EQ(listingError->code(), ENOENT);

    QVariantMap data;
    data.insert(QStringLiteral("ic_branding_customlogo.png"), QImage(120, 40, QImage::Format_ARGB32));
    data.insert(QStringLiteral("colors.json"), QByteArray(512, 'x'));
    // The summary gives only a kind and a size per entry, 512 bytes or 120x40, so the contents
    // themselves do not reach the log.
    EXPECT_EQ(VQX3PortalBrandingDataRetriever::brandingDataSummary(data),
              (QVariantMap{{QStringLiteral("colors.json"), QStringLiteral("512 bytes")},
                           {QStringLiteral("ic_branding_customlogo.png"), QStringLiteral("image 120x40")}}));
    EXPECT_TRUE(VQX3PortalBrandingDataRetriever::brandingDataSummary({}).isEmpty());
}

TEST(PortalBrandingTest, ArchivesThatLeaveTheFolderLinkOutOrGrowTooLargeAreRefusedWholly) {
    // The limits are, in order, the number of entries, the bytes of one entry and the bytes of all
    // together. Each size case breaks just one: 5000 is over 4096; 3000 and 3000 both fit 4096 but
    // add up to 6000, over 5000; three entries are over two. Two cases put a harmless entry first
    // or alone beside the bad one, to show that the archive is refused as a whole.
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
        // A new folder for each case, so that files left by one cannot affect the checks of the
        // next.
        QTemporaryDir work;
        const QString archive = writeZip(work.filePath(QStringLiteral("bad.zip")), c.entries);
        QString failure;
        const QString folder = work.filePath(QStringLiteral("content"));
        EXPECT_FALSE(VQX3PortalBrandingDataRetriever::unpackArchive(archive, folder, c.limits, &failure)) << c.label;
        EXPECT_FALSE(failure.isEmpty()) << c.label;
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.label << ": nothing is written before every entry is judged";
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/lorimel-absolute")));
        // Both climbing names would land here: from "content", "../x" leads to the work folder,
        // and "a/../../x" goes down one level and up two to the same place.
        EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("x"))));
    }
    QString failure;
    // An archive that cannot be opened is refused by the same return value as a bad one.
    EXPECT_FALSE(VQX3PortalBrandingDataRetriever::unpackArchive(QStringLiteral("/nonexistent.zip"),
                                                                QStringLiteral("/tmp/never"), {}, &failure));
}

TEST(PortalBrandingTest, TheRequestEndsOnceWithTheDataATimeOutOrTheArchivesErrorAndLeavesNothingBehind) {
    // Time moves only when the test advances it, so a time-out happens exactly where the test
    // wants it and the other runs cannot expire by being slow.
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    QTemporaryDir work;
    const QString good = writeZip(work.filePath(QStringLiteral("good.zip")), {{QStringLiteral("a.txt"), "A"}});
    const QString bad = writeZip(work.filePath(QStringLiteral("bad.zip")), {{QStringLiteral("../a.txt"), "A"}});
    QString downloadFolder;
    std::function<void(const QString&, const std::optional<Error>&)> finishDownload;
    int cancelled = 0;
    // Stands in for the network. It downloads nothing but keeps the folder and the completion
    // callback, so the test decides when the download ends. The function it returns is the cancel
    // action, which only counts its calls.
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
    // Plays one request from start to end and returns what its callback received. With advance
    // set, the time-out passes before the download finishes, which gives the late case.
    const auto run = [&](const QString& archive, double timeout, bool advance) {
        // Shared with the callback, so that a call arriving after this function has returned would
        // still have an object to write to.
        auto answer = std::make_shared<Answer>();
        VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(
            QUrl(QStringLiteral("https://portal.example.test/branding.zip")), timeout, download,
            [answer](const auto& data, const auto& error) {
                ++answer->calls;
                answer->data = data;
                answer->error = error;
            });
        if (advance) {
            // Just past the limit: a time-out of 3.0 is reached at 3.1.
            clock->advance(timeout + 0.1);
        }
        // The download lands in its folder; the retriever takes the file from there.
        QDir().mkpath(downloadFolder);
        const QString path = QDir(downloadFolder).filePath(QStringLiteral("branding.zip"));
        QFile::copy(archive, path);
        finishDownload(path, std::nullopt);
        // Waits for both the answer and the removal of the folder, because neither order of the
        // two is assumed.
        EXPECT_TRUE(TestSupport::runUntil([&] { return answer->calls > 0 && !QFileInfo::exists(downloadFolder); }));
        // One more round of events gives a second callback the chance to arrive; otherwise a count
        // of one would prove little.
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
    // The archive holds "../a.txt", so this is the refusal by the unpacking step, passed on as the
    // request's error.
    EXPECT_EQ(refused->error->code(), VQX3PortalBrandingDataRetriever::BadArchiveErrno);

    const auto late = run(good, 3.0, true);
    EXPECT_EQ(late->calls, 1) << "a download that ends after the time-out delivers nothing more";
    ASSERT_TRUE(late->error);
    EXPECT_EQ(late->error->code(), VQX3PortalBrandingDataRetriever::TimedOutErrno);
    // The counter is shared by all three runs, so one also means that the two runs that were not
    // late cancelled nothing.
    EXPECT_EQ(cancelled, 1);

    std::optional<Error> missing;
    // An empty address is refused with an error through the callback, like any other failure. The
    // lambda writes to a local by reference, which holds because the test waits for the call.
    VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(
        QUrl(), 3.0, download, [&](const auto&, const auto& error) { missing = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return missing.has_value(); }));
    EXPECT_EQ(missing->code(), VQX3PortalBrandingDataRetriever::InvalidArgumentErrno);

    // Without a download service the request fails at once, and the line names the address asked for.
    TestSupport::LogCapture log;
    std::optional<Error> noService;
    VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(
        QUrl(QStringLiteral("https://portal.example/branding.zip")), 3.0, std::shared_ptr<KXDownloadService>(), {},
        [&](const auto&, const auto& error) { noService = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return noService.has_value(); }));
    EXPECT_EQ(noService->code(), VQX3PortalBrandingDataRetriever::InvalidArgumentErrno);
    EXPECT_EQ(log.textsAt(KXULogLevel::Error)
                  .filter(QStringLiteral("Failed to retrieve branding data from URL: "
                                         "https://portal.example/branding.zip error:"))
                  .size(),
              1);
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
    // Publishes the archive on the simulated portal and marks the same path as protected. Both
    // entries must match the path of the address below.
    demo->files.insert(QStringLiteral("/branding.zip"), file.readAll());
    demo->protectedFiles.append(QStringLiteral("/branding.zip"));
    const QUrl url(QStringLiteral("https://meet.demo.lorimel.test/branding.zip"));
    const auto service = KXDownloadService::create();
    struct Answer {
        int calls = 0;
        std::optional<QVariantMap> data;
        std::optional<Error> error;
    };
    // Like run in the test above, but through a real download service, so the handler is asked
    // only if the portal challenges the request.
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
    // The first credential is right, so the handler is not asked a second time.
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(opened->data);
    EXPECT_EQ(opened->data->value(QStringLiteral("a.txt")).toByteArray(), QByteArray("A"));

    // An empty handler leaves nobody to answer the challenge, so the service's own error comes
    // through instead of a time-out.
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

TEST(PortalBrandingTest, ANetworkServersChallengeIsAnsweredOnceAndALinksOnlyForTheOwnPortal) {
    QTemporaryDir work;
    const QString archive = writeZip(work.filePath(QStringLiteral("b.zip")), {{QStringLiteral("a.txt"), "A"}});
    BrandingServer server(work.path(), readFile(archive), QStringLiteral("alice@demo.lorimel.test"),
                          QStringLiteral("alice-demo"));
    // Stops here if the certificates could not be made or the port not opened, as the requests
    // below would then fail for a different reason.
    ASSERT_TRUE(server.ready);
    // The server's certificate is signed by an authority made a moment ago, which no system store
    // contains, so it has to be added for the TLS connection to succeed.
    KXDownloadService::setAdditionalCaCertificates({server.ca});
    const auto service = KXDownloadService::create();
    struct Answer {
        int calls = 0;
        std::optional<QVariantMap> data;
        std::optional<Error> error;
    };
    const auto fetch = [&](VQX3PortalBrandingDataRetriever::AuthenticationHandler handler) {
        auto answer = std::make_shared<Answer>();
        VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(server.url(), 15.0, service, std::move(handler),
                                                                     [answer](const auto& data, const auto& error) {
                                                                         ++answer->calls;
                                                                         answer->data = data;
                                                                         answer->error = error;
                                                                     });
        // The wait is raised to 15000 to go with the request's own time-out of 15.0, so a slow
        // connection does not end the wait first.
        EXPECT_TRUE(TestSupport::runUntil([&] { return answer->calls > 0; }, 15000));
        TestSupport::processEvents();
        return answer;
    };

    // A wrong answer is challenged again with the failure counted; giving up refuses.
    QList<std::pair<QString, int>> challenges;
    // Answers the first challenge, with failure count 0, with a wrong password and the second,
    // with count 1, with no credential. The null credential ends the exchange as unauthorized.
    const auto wrong = fetch([&](const std::shared_ptr<KXChallenge>& challenge, auto completion) {
        challenges << std::make_pair(challenge->realm(), challenge->failureCount());
        completion(challenge->failureCount() == 0
                       ? std::make_shared<KXCredential>(QStringLiteral("alice@demo.lorimel.test"), QStringLiteral("x"))
                       : nullptr);
    });
    ASSERT_TRUE(wrong->error);
    EXPECT_EQ(wrong->error->code(), KXDownloadService::UnauthorizedCode);
    EXPECT_EQ(challenges,
              (QList<std::pair<QString, int>>{{QStringLiteral("branding"), 0}, {QStringLiteral("branding"), 1}}));

    // A link's branding: the stored portal credentials open the own portal's archive.
    VQX3Container::containerWithAssemblies({std::make_shared<PortalClientAssembly>()})->makeDefault();
    auto cache =
        VQX3Container::defaultContainer()->component<VQXLClient>()->credentialMediator()->credentialCacheForService(
            VQXLCredentialServiceNames::UnifiedPortal);
    // The same account and password the server was built with, so the stored credentials are right
    // and only the portal's address decides whether they are used.
    cache->setAccount(QStringLiteral("alice@demo.lorimel.test"));
    cache->setPassword(QStringLiteral("alice-demo"));
    auto settings = MeetingsSettingsScope::defaults();
    // Names the server's own origin, port included, as the user's portal, so the archive's address
    // belongs to it.
    settings.conferencePortalUri = QStringLiteral("https://localhost:%1").arg(server.url().port());
    // Held in an optional so that it can be ended before the test does. The scope can be neither
    // copied nor moved, hence the construction in place.
    std::optional<MeetingsSettingsScope> own(std::in_place, settings);
    auto manager = VQX3UnifiedPortalManager::create(KXUnifiedPortalService::create(),
                                                    std::make_shared<TestSupport::DefaultContainerMeetingsSession>());
    const auto opened = fetch(manager->storedCredentialsHandler());
    ASSERT_TRUE(opened->data) << (opened->error ? opened->error->description().toStdString() : std::string());
    EXPECT_EQ(opened->data->value(QStringLiteral("a.txt")).toByteArray(), QByteArray("A"));

    // Any other host never hears the password.
    own.reset();
    settings.conferencePortalUri = QStringLiteral("https://meet.demo.lorimel.test");
    MeetingsSettingsScope elsewhere(settings);
    // Earlier requests have already sent headers, so the check compares with the count so far and
    // not with zero.
    const int heard = server.authorizations.size();
    const auto foreign = fetch(manager->storedCredentialsHandler());
    ASSERT_TRUE(foreign->error);
    EXPECT_EQ(foreign->error->code(), KXDownloadService::UnauthorizedCode);
    // The request did reach the server and was challenged, but no Authorization header followed,
    // not even a wrong one.
    EXPECT_EQ(server.authorizations.size(), heard);
    // The manager was built on the default container's session, so it is released before that
    // container is reset.
    manager.reset();
    // Takes the test authority out again, so that later tests do not accept certificates signed by
    // it.
    KXDownloadService::setAdditionalCaCertificates({});
    VQX3Container::resetDefaultContainer();
    resetSharedInstances();
}
