/*
 * Tests how image attachments of an incoming message reach the notification for its conversation.
 * A message is posted through the simulated server with attachment URLs that mostly point at a
 * small HTTP server inside the test process. The tests then wait with runUntil until the manager's
 * map holds a notification in the expected state. After that they check the picture, the text, the
 * files on disk and how many requests the HTTP server received.
 */
#include "MessagingTestEnvironment.h"
#include "ConversationFixture.h"

#include "Sources/Messaging/VQX3MessagingFileStore.h"

#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

using TestSupport::runUntil;

namespace {
// The size is the edge length in pixels, so pngPicture(24) yields a 24x24 image that a test can
// recognise by its dimensions after download.
QByteArray pngPicture(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// A loopback web server that answers every request with the picture, or with 404
// for paths starting with "/missing".
class PictureServer {
public:
    explicit PictureServer(QByteArray picture) : m_picture(std::move(picture)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // drained until it returns null.
            while (auto* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // Counted before any reply is written, so a download that has finished is
                    // already included when a test reads the number.
                    ++requests;
                    if (request.startsWith("GET /missing")) {
                        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    } else {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n");
                        socket->write("Content-Length: " + QByteArray::number(m_picture.size()) + "\r\n\r\n");
                        socket->write(m_picture);
                    }
                    // Closes only after the pending bytes have been written, so the picture is not
                    // cut short.
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one; url() has to ask the server for it.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_picture;
};
} // namespace

class NotificationPicturesTest : public ConversationFixture {
protected:
    void SetUp() override {
        // These hooks are replaced before the base SetUp runs, so they are already in force during
        // the rest of the setup.
        messagingEnvironment->presence = [] { return KXPresencePtr(); };
        messagingEnvironment->windowIsKey = [] { return false; };
        messagingEnvironment->refresh = [] { return 1; };
        ConversationFixture::SetUp();
    }
    void TearDown() override { ConversationFixture::TearDown(); }
    UserNotificationPtr deliveredFor(const std::shared_ptr<VQX3MessagingConversation>& conversation) const {
        // Gives a null pointer while the conversation has no entry in the map, so callers test the
        // result before using it.
        return manager->notificationToConversationIdMap().value(conversation->conversationId());
    }
};

TEST_F(NotificationPicturesTest, AThumbnailIsDownloadedIntoThePrivateFolderUnderANameOfItsOwn) {
    PictureServer pictures(pngPicture(24));
    auto conversation = conversationFromBob();
    ASSERT_TRUE(conversation);
    // The third field marks the thumbnail. Only the second entry has it, and its name tries to
    // climb out of the target folder.
    const QList<SimulatedAttachment> files = {
        {QStringLiteral("report.png"), QStringLiteral("image/png"), false, pictures.url(QStringLiteral("/report"))},
        {QStringLiteral("../../x"), QStringLiteral("image/png"), true, pictures.url(QStringLiteral("/thumb"))}};
    ASSERT_EQ(server().postMessageWithAttachments(conversation->conversationId(), bob, QStringLiteral("Look"), files,
                                                  nullptr),
              0);
    // The notification may exist before its picture does, so the wait covers both.
    ASSERT_TRUE(
        runUntil([&] { return deliveredFor(conversation) && !deliveredFor(conversation)->contentImage.isNull(); }));
    const auto notification = deliveredFor(conversation);
    EXPECT_EQ(notification->contentImage.size(), QSize(24, 24));
    // The text names the ordinary attachment but not the thumbnail.
    EXPECT_EQ(notification->informativeText, QStringLiteral("Look\n(report.png)"));
    EXPECT_EQ(pictures.requests, 1); // only the thumbnail

    // Attachments keep the order of the posted list, so index 1 is the thumbnail.
    const auto thumbnail = conversation->messagesArray().front()->attachments().at(1);
    const QString folder = VQX3MessagingFileStore::temporaryFolderPath();
    for (const QString& path : {thumbnail->locationForConsumption(), notification->contentImagePath}) {
        const QFileInfo info(path);
        // absolutePath() has no trailing slash while the folder path does, hence the added one.
        EXPECT_EQ(info.absolutePath() + QLatin1Char('/'), folder) << path.toStdString();
        EXPECT_TRUE(info.isFile());
        EXPECT_FALSE(info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        EXPECT_FALSE(info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther));
    }
    EXPECT_NE(QFileInfo(thumbnail->locationForConsumption()).fileName(), QStringLiteral("x"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder).absolutePath() + QStringLiteral("/x")));
}

TEST_F(NotificationPicturesTest, AFailedOrRefusedDownloadStillShowsTheNotification) {
    PictureServer pictures(pngPicture(8));
    auto conversation = conversationFromBob();
    const struct {
        const char* url;
        bool asked;
    } cases[] = {{"/missing", true}, {"file:///etc/passwd", false}};
    for (const auto& c : cases) {
        const QString url = QString::fromLatin1(c.url).startsWith('/') ? pictures.url(QString::fromLatin1(c.url))
                                                                       : QString::fromLatin1(c.url);
        const int before = pictures.requests;
        if (auto earlier = deliveredFor(conversation)) {
            // Both cases use the same conversation. Without this reset, the wait below could be
            // satisfied at once by the notification from the previous case.
            earlier->deliveryDate = QDateTime(); // set again by the next delivery
        }
        const QList<SimulatedAttachment> files = {
            {QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), false, url},
            {QStringLiteral("t.png"), QStringLiteral("image/png"), true, url}};
        ASSERT_EQ(server().postMessageWithAttachments(conversation->conversationId(), bob, QStringLiteral("Files"),
                                                      files, nullptr),
                  0);
        ASSERT_TRUE(runUntil([&] {
            auto current = deliveredFor(conversation);
            return current && current->deliveryDate.isValid();
        })) << c.url;
        EXPECT_TRUE(deliveredFor(conversation)->contentImage.isNull()) << c.url;
        // Both attachments share the URL, so this checks only whether the count grew, not by how
        // much.
        EXPECT_EQ(pictures.requests > before, c.asked) << c.url;
    }
}
