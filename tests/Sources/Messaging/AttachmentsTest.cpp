#include "ConversationFixture.h"

#include "Sources/Messaging/VQX3MessagingFileStore.h"

#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

using TestSupport::processEvents;
using TestSupport::runUntil;

namespace {
QString makeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data = "data") {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
}

QString makePicture(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

std::unique_ptr<QMimeData> pasteboardWithFile(const QString& path) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

std::unique_ptr<QMimeData> pasteboardWithImage() {
    auto data = std::make_unique<QMimeData>();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    return data;
}
} // namespace

using AttachmentsTest = ConversationFixture;

TEST_F(AttachmentsTest, APictureGetsAThumbnailInThePrivateFolderAndIsSentByName) {
    auto conversation = conversationFromBob();
    ASSERT_TRUE(conversation);
    QTemporaryDir dir;
    const QString picture = makePicture(dir, QStringLiteral("Report.PNG"));
    conversation->prepareMessageForAttachmentPath(picture);
    auto file = conversation->attachment();
    auto thumbnail = conversation->thumbnail();
    ASSERT_TRUE(file);
    ASSERT_TRUE(thumbnail);
    ASSERT_TRUE(runUntil([&] { return !thumbnail->location().isEmpty() && !file->location().isEmpty(); }));
    EXPECT_EQ(file->name(), QStringLiteral("Report.PNG"));
    EXPECT_EQ(file->mimeType(), QStringLiteral("image/png"));
    EXPECT_EQ(file->location(), picture);
    EXPECT_FALSE(file->isThumbnail());
    EXPECT_EQ(thumbnail->name(), QStringLiteral("Report.PNGthumbnail.png"));
    EXPECT_TRUE(thumbnail->isThumbnail());
    // The thumbnail lives in the private folder under a name of its own, at most 160 by 160.
    const QFileInfo stored(thumbnail->location());
    EXPECT_EQ(stored.absolutePath() + QLatin1Char('/'), VQX3MessagingFileStore::temporaryFolderPath());
    EXPECT_NE(stored.fileName(), thumbnail->name());
    EXPECT_FALSE(stored.permissions() & (QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QImage made(thumbnail->location());
    ASSERT_FALSE(made.isNull());
    EXPECT_LE(made.width(), 160);
    EXPECT_LE(made.height(), 160);

    // The message goes out with its file, the thumbnail not named.
    conversation->sendMessage();
    ASSERT_TRUE(runUntil([&] { return !server().conversation(conversation->conversationId())->messages.isEmpty(); }));
    EXPECT_EQ(server().conversation(conversation->conversationId())->messages.first().attachmentNames,
              QStringList{QStringLiteral("Report.PNG")});
    // The next draft starts without attachments.
    ASSERT_TRUE(runUntil([&] { return !conversation->sending(); }));
    EXPECT_TRUE(conversation->messageToSend()->attachments().isEmpty());
}

// A video's thumbnail is decoded by the desktop's thumbnail service: it joins the draft
// a moment after the file.
TEST_F(AttachmentsTest, AVideoGetsItsThumbnailLaterWhileItWaitsInTheDraft) {
    auto conversation = conversationFromBob();
    ASSERT_TRUE(conversation);
    QTemporaryDir dir;
    QImage frame(320, 180, QImage::Format_RGB32);
    frame.fill(Qt::darkYellow);
    const QString video = dir.filePath(QStringLiteral("harbour.mp4"));
    ASSERT_TRUE(frame.save(video, "PNG")); // one frame the decoder reads
    conversation->prepareMessageForAttachmentPath(video);
    ASSERT_TRUE(conversation->attachment());
    EXPECT_FALSE(conversation->thumbnail()) << "not made inside the call";
    ASSERT_TRUE(runUntil([&] { return conversation->thumbnail() != nullptr; }, 15000));
    auto thumbnail = conversation->thumbnail();
    ASSERT_TRUE(runUntil([&] { return !thumbnail->location().isEmpty(); }));
    EXPECT_TRUE(thumbnail->isThumbnail());
    EXPECT_EQ(thumbnail->name(), QStringLiteral("harbour.mp4thumbnail.png"));
    const QImage made(thumbnail->location());
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.width(), 160);

    // The message goes out with the video; the thumbnail goes with it unnamed.
    conversation->sendMessage();
    ASSERT_TRUE(runUntil([&] { return !server().conversation(conversation->conversationId())->messages.isEmpty(); }));
    EXPECT_EQ(server().conversation(conversation->conversationId())->messages.first().attachmentNames,
              QStringList{QStringLiteral("harbour.mp4")});
}

TEST_F(AttachmentsTest, OtherFilesGetNoThumbnailAndLongNamesKeepTheirEnd) {
    auto conversation = conversationFromBob();
    QTemporaryDir dir;
    conversation->prepareMessageForAttachmentPath(makeFile(dir, QStringLiteral("notes.txt")));
    ASSERT_TRUE(conversation->attachment());
    EXPECT_FALSE(conversation->thumbnail());
    ASSERT_TRUE(runUntil([&] { return !conversation->attachment()->name().isEmpty(); }));
    EXPECT_EQ(conversation->attachment()->mimeType(), QStringLiteral("text/plain"));

    conversation->removeMessage();
    ASSERT_TRUE(runUntil([&] { return !conversation->attachment(); }));
    const QString longName = QString(226, QLatin1Char('n')) + QStringLiteral(".pdf");
    conversation->prepareMessageForAttachmentPath(makeFile(dir, longName));
    ASSERT_TRUE(runUntil([&] { return !conversation->attachment()->name().isEmpty(); }));
    EXPECT_EQ(conversation->attachment()->name(), longName.right(220));

    // A refused change is only logged; the draft keeps what it had.
    server().setFailure(SimulatedMessagingOperation::UpdateAttachment, KXErrorFailed);
    conversation->updateAttachmentName(conversation->attachment(), QStringLiteral("other.pdf"));
    processEvents();
    EXPECT_EQ(conversation->attachment()->name(), longName.right(220));
    EXPECT_TRUE(shownErrors.isEmpty());
}

TEST_F(AttachmentsTest, MimeTypesExecutablesAndGenericFiles) {
    EXPECT_EQ(VQX3MessagingConversation::MIMETypeFromFileName(QString()), QStringLiteral("*/*"));
    EXPECT_EQ(VQX3MessagingConversation::MIMETypeFromFileName(QStringLiteral("a.zzqq")),
              QStringLiteral("application/octet-stream"));
    EXPECT_EQ(VQX3MessagingConversation::MIMETypeFromFileName(QStringLiteral("a.pdf")),
              QStringLiteral("application/pdf"));
    const struct {
        const char* name;
        bool executable;
        bool generic;
    } cases[] = {{"SETUP.EXE", true, true},   {"script.js", true, true},  {"archive.zip", false, true},
                 {"report.pdf", false, true}, {"song.mp3", false, false}, {"clip.MOV", false, false},
                 {"photo.jpeg", false, false}};
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(VQX3MessagingConversation::isExecutable(name), c.executable) << c.name;
        EXPECT_EQ(VQX3MessagingConversation::isGenericTypeForFilePath(name), c.generic) << c.name;
    }
    EXPECT_EQ(VQX3MessagingConversation::executableFileExtensions().mid(0, 3), (QStringList{"app", "exe", "ade"}));
}

TEST_F(AttachmentsTest, WhatTheClipboardMayAttach) {
    QTemporaryDir dir;
    const QString pdf = makeFile(dir, QStringLiteral("paper.pdf"));
    const QString mp3 = makeFile(dir, QStringLiteral("song.mp3"));
    const QString program = makeFile(dir, QStringLiteral("setup.exe"));
    const QString script = makeFile(dir, QStringLiteral("tool"));
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString missing = dir.filePath(QStringLiteral("gone.pdf"));

    const struct {
        std::unique_ptr<QMimeData> data;
        bool plain;
        bool rich;
        bool generic;
        const char* what;
    } cases[] = {
        {pasteboardWithFile(pdf), true, true, true, "a PDF file"},
        {pasteboardWithFile(mp3), true, true, false, "an MP3 file"},
        {pasteboardWithFile(program), false, false, false, "a program by its extension"},
        {pasteboardWithFile(script), false, false, false, "a file with an execute permission"},
        {pasteboardWithFile(dir.path()), false, false, false, "a folder"},
        {pasteboardWithFile(missing), false, false, false, "a missing file"},
        {pasteboardWithImage(), true, true, false, "a copied picture"},
        {std::make_unique<QMimeData>(), false, false, false, "nothing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3MessagingConversation::canAttachFileFromPasteboard(c.data.get()), c.plain) << c.what;
        EXPECT_EQ(VQX3MessagingConversation::canAttachFileFromPasteboard(c.data.get(), true), c.rich) << c.what;
        EXPECT_EQ(VQX3MessagingConversation::canAttachFileFromPasteboard(c.data.get(), false), c.generic) << c.what;
    }
    // Text with a picture is not attached as a picture when only files are asked for.
    auto text = pasteboardWithImage();
    text->setText(QStringLiteral("words"));
    EXPECT_FALSE(VQX3MessagingConversation::canAttachFileFromPasteboard(text.get()));
    EXPECT_FALSE(VQX3MessagingConversation::canAttachFileFromPasteboard(nullptr, true));

    // Through the desktop's clipboard.
    auto* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(pasteboardWithFile(pdf).release());
    EXPECT_TRUE(VQX3MessagingConversation::canAttachFileFromPasteboard(clipboard->mimeData(), false));
    clipboard->clear();
}
