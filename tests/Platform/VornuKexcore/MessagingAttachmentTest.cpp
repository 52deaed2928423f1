// A received file learns its name and type from the transfer of its download.

#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {
// Answers every request with the headers and a short body.
class HeaderServer {
public:
    // Each header passed in must end with its own CRLF: the reply adds just one more to form the
    // blank line before the body. Content-Length 4 matches the body "data".
    explicit HeaderServer(QByteArray headers) : m_headers(std::move(headers)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal may stand for several waiting sockets, so all of them are
            // taken.
            while (auto* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 4\r\n" + m_headers +
                                  "\r\ndata");
                    // Qt closes the socket only after the written bytes have gone out, so the
                    // reply is not cut short.
                    socket->disconnectFromHost();
                });
            }
        });
        // With no port given the system picks a free one, which url() reads back. Each case can so
        // have a server of its own.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/file").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QByteArray m_headers;
};

// Notes all three kinds of notice in a single list, so a test can check their order relative to
// each other, not just that they came.
struct Changes : KXMessagingAttachmentDelegate {
    void messagingAttachmentDidChangeStatus(KXMessagingAttachment&, KXMessagingAttachmentStatus status) override {
        told.append(QStringLiteral("status %1").arg(int(status)));
    }
    void messagingAttachmentDidChangeName(KXMessagingAttachment&, const QString& name) override {
        told.append(QStringLiteral("name ") + name);
    }
    void messagingAttachmentDidChangeMimeType(KXMessagingAttachment&, const QString& type) override {
        told.append(QStringLiteral("type ") + type);
    }
    QStringList told;
};
} // namespace

TEST(MessagingAttachmentTest, ADownloadLearnsTheFilesNameAndTypeFromItsTransfer) {
    // name and mimeType are what the attachment must hold at the end, told the full sequence of
    // notices on the way there.
    struct Case {
        QByteArray headers;
        QString name;
        QString mimeType;
        QStringList told;
    };
    const QString ready = QStringLiteral("status %1").arg(int(KXMessagingAttachmentStatus::ReadyToConsume));
    const QString downloading = QStringLiteral("status %1").arg(int(KXMessagingAttachmentStatus::Downloading));
    // Each case starts from the stored name clip.bin and type application/pdf. In the first,
    // "Video/MP4; codecs=avc1" loses its parameter and its capitals and becomes video/mp4. Where a
    // header is absent, unusable or says nothing new, the stored value stays and no notice is
    // sent.
    const Case cases[] = {
        // The server's name and type: told before the file is ready.
        {"Content-Type: Video/MP4; codecs=avc1\r\nContent-Disposition: attachment; filename=\"clip 2.mp4\"\r\n",
         QStringLiteral("clip 2.mp4"),
         QStringLiteral("video/mp4"),
         {downloading, QStringLiteral("name clip 2.mp4"), QStringLiteral("type video/mp4"), ready}},
        // The same as stored, or the generic type: nothing changes.
        {"Content-Type: application/pdf\r\n",
         QStringLiteral("clip.bin"),
         QStringLiteral("application/pdf"),
         {downloading, ready}},
        {"Content-Type: application/octet-stream\r\n",
         QStringLiteral("clip.bin"),
         QStringLiteral("application/pdf"),
         {downloading, ready}},
        // A name with folders keeps only its last part; the UTF-8 form wins.
        {"Content-Disposition: attachment; filename=\"../../.bashrc\"\r\n",
         QStringLiteral(".bashrc"),
         QStringLiteral("application/pdf"),
         {downloading, QStringLiteral("name .bashrc"), ready}},
        {"Content-Disposition: attachment; filename=\"plain.txt\"; filename*=UTF-8''Pl%C3%A4ne.pdf\r\n",
         QStringLiteral("Pl\u00e4ne.pdf"),
         QStringLiteral("application/pdf"),
         {downloading, QStringLiteral("name Pl\u00e4ne.pdf"), ready}},
        // Nothing usable: no folder only, no control characters.
        {"Content-Disposition: attachment; filename=\"a/..\"\r\n",
         QStringLiteral("clip.bin"),
         QStringLiteral("application/pdf"),
         {downloading, ready}},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Lives until the end of the round, so it is still there to answer while runUntil() waits
        // for the download.
        HeaderServer server(c.headers);
        auto attachment = KXMessagingAttachment::received(QStringLiteral("clip.bin"), QStringLiteral("application/pdf"),
                                                          false, server.url());
        auto changes = std::make_shared<Changes>();
        // Set before download() is called, or the Downloading notice that opens every expected
        // list would be missed.
        attachment->setDelegate(changes);
        const QString path = QDir(TestSupport::homeDirectory()).filePath(QStringLiteral("download-%1").arg(index++));
        // Removes what an earlier run may have left, so the download starts without a file at its
        // path.
        QFile::remove(path);
        bool done = false;
        // The return value only says that the download began; its outcome comes through the
        // handler, which the wait below looks for.
        ASSERT_TRUE(attachment->download(path, [&](const std::optional<Error>& error) {
            EXPECT_FALSE(error);
            done = true;
        }));
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; })) << c.headers.toStdString();
        EXPECT_EQ(attachment->name(), c.name) << c.headers.toStdString();
        EXPECT_EQ(attachment->mimeType(), c.mimeType) << c.headers.toStdString();
        // Compares the whole list, so a repeated or needless notice fails as well as a missing
        // one.
        EXPECT_EQ(changes->told, c.told) << c.headers.toStdString();
        EXPECT_EQ(attachment->locationForConsumption(), path) << "the file stays where it was written";
    }
    // A control character makes the whole name unusable instead of being cut out, and the result
    // is empty. The escape ends at the dot, so the character is 0x01.
    EXPECT_EQ(KXMessagingAttachment::nameFromContentDisposition("inline; filename=\"a\x01.txt\""), QString());
    // An unquoted name is accepted too, and backslashes part folders as slashes do: C:\temp\x.doc
    // gives x.doc.
    EXPECT_EQ(KXMessagingAttachment::nameFromContentDisposition("attachment; filename=C:\\temp\\x.doc"),
              QStringLiteral("x.doc"));
    // Text without the type/subtype form gives an empty type.
    EXPECT_EQ(KXMessagingAttachment::mimeTypeFromContentType(QStringLiteral("not a type")), QString());
}
