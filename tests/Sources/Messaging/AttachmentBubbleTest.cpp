// The attachment bubble: the file kinds of extensions, the looks of every status, the
// pointer over a file that can be downloaded, a failed download and a failed send, and
// a picture of every look to check by eye.

#include "Sources/Messaging/VQX3AttachmentBubbleView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Bubble = VQX3AttachmentBubbleView;

TEST(AttachmentBubbleTest, TheKindOfAnExtensionIsTheFirstListThatHoldsIt) {
    const std::pair<const char*, int> cases[] = {
        {"MP3", Bubble::Audio},       {"m4v", Bubble::Other}, {"ocx", Bubble::Document}, {"mp", Bubble::Audio},
        {"", Bubble::Other},          {"mov", Bubble::Video}, {"JPEG", Bubble::Picture}, {"pptx", Bubble::Presentation},
        {"xls", Bubble::Spreadsheet}, {"pdf", Bubble::PDF},   {"zip", Bubble::Archive},  {"exe", Bubble::Other}};
    for (const auto& [extension, type] : cases) {
        EXPECT_EQ(Bubble::fileType(QString::fromLatin1(extension)), type) << extension;
    }
    EXPECT_EQ(Bubble::largeIconName(Bubble::Other), QStringLiteral("qib-thumbnail-l-generic"));
    EXPECT_EQ(Bubble::smallIconName(Bubble::PDF), QStringLiteral("qib-thumbnail-s-pdf"));
}

TEST(AttachmentBubbleTest, EveryStatusHasItsLooks) {
    struct Case {
        const char* extension;
        int status;
        bool border;
        bool buttonHidden;
        double buttonAlpha;
        const char* image;
        const char* label;
        bool pair;
    } cases[] = {
        {"pdf", Bubble::Draft, true, false, 1, "qib-thumbnail-l-pdf", "", false},
        {"pdf", Bubble::Sending, true, false, 1, "qib-thumbnail-l-pdf", "Sending...", false},
        {"pdf", Bubble::ReadyToDownload, true, false, 1, "qib-thumbnail-l-pdf", "", false},
        {"pdf", Bubble::Downloading, true, false, 1, "qib-cancel-n", "Downloading...", false},
        {"mp4", Bubble::ReadyToConsume, true, false, 1, "qib-play-n", "", false},
        {"wav", Bubble::Consumed, false, false, 1, "qib-play-n", "", false},
        {"png", Bubble::Consumed, false, false, 0, "", "", false}, // keeps the images it had
        {"doc", Bubble::Consumed, false, false, 1, "qib-thumbnail-l-doc", "", false},
        {"zip", Bubble::SendingFailed, true, true, 1, "qib-thumbnail-l-zip", "", true},
    };
    for (const auto& c : cases) {
        Bubble bubble;
        bubble.setFileExtension(QString::fromLatin1(c.extension));
        bubble.updateAttachmentStatus(c.status);
        const auto& look = bubble.look();
        const std::string what = std::string(c.extension) + " " + std::to_string(c.status);
        EXPECT_EQ(bubble.status(), c.status) << what;
        EXPECT_EQ(look.border, c.border) << what;
        EXPECT_DOUBLE_EQ(look.overlayAlpha, c.border ? 0.2 : 0) << what;
        EXPECT_EQ(look.buttonHidden, c.buttonHidden) << what;
        EXPECT_DOUBLE_EQ(look.buttonAlpha, c.buttonAlpha) << what;
        EXPECT_EQ(look.normalImage, QString::fromLatin1(c.image)) << what;
        EXPECT_EQ(look.operationText, QString::fromLatin1(c.label)) << what;
        EXPECT_EQ(look.sendFailedViewShown, c.pair) << what;
    }
}

TEST(AttachmentBubbleTest, ThePointerShowsTheDownloadPictureOnlyWhileTheFileCanBeDownloaded) {
    Bubble bubble;
    bubble.setFileExtension(QStringLiteral("pdf"));
    bubble.updateAttachmentStatus(Bubble::ReadyToDownload);
    bubble.mouseEntered();
    EXPECT_EQ(bubble.look().normalImage, QStringLiteral("qib-download-n"));
    EXPECT_EQ(bubble.look().hoverImage, QStringLiteral("qib-download-h"));
    bubble.mouseExited();
    EXPECT_EQ(bubble.look().normalImage, QStringLiteral("qib-thumbnail-l-pdf"));
    bubble.updateAttachmentStatus(Bubble::Downloading);
    bubble.mouseEntered();
    EXPECT_EQ(bubble.look().normalImage, QStringLiteral("qib-cancel-n")) << "cancel stays while downloading";

    // A failed download shows retry and keeps the status; a value past 7 only clears
    // the label; a failed send's pair goes with the next status.
    bubble.downloadingFailedAttachmentStatusViewSetup();
    EXPECT_EQ(bubble.look().normalImage, QStringLiteral("qib-retry-n"));
    EXPECT_EQ(bubble.status(), Bubble::Downloading);
    bubble.updateAttachmentStatus(Bubble::Downloading);
    bubble.updateAttachmentStatus(9);
    EXPECT_TRUE(bubble.look().operationText.isEmpty());
    EXPECT_EQ(bubble.status(), Bubble::Downloading);
    bubble.updateAttachmentStatus(Bubble::SendingFailed);
    EXPECT_TRUE(bubble.look().sendFailedViewShown);
    // Each button of the pair shows its hover picture and names itself under the pointer.
    const QRectF area(0, 0, 96, 96);
    using Pair = Bubble::PairButton;
    const struct {
        QPointF point;
        Pair button;
        QString tip;
        const char* retryImage;
        const char* deleteImage;
    } pointer[] = {
        {Bubble::retryButtonRect(area).center(), Pair::Retry, QStringLiteral("Retry"), "qib-retry-h", "qib-cancel-n"},
        {Bubble::deleteButtonRect(area).center(), Pair::Delete, QStringLiteral("Delete"), "qib-retry-n",
         "qib-cancel-h"},
        {QPointF(2, 2), Pair::None, QString(), "qib-retry-n", "qib-cancel-n"},
    };
    for (const auto& c : pointer) {
        const Pair at = Bubble::pairButtonAt(area, c.point);
        EXPECT_EQ(at, c.button);
        EXPECT_EQ(Bubble::pairButtonToolTip(at), c.tip);
        bubble.setHoveredPairButton(at);
        EXPECT_EQ(bubble.pairButtonImages(),
                  (std::pair{QString::fromLatin1(c.retryImage), QString::fromLatin1(c.deleteImage)}));
        EXPECT_EQ(bubble.hoveredPairButton(), c.button);
    }
    bubble.updateAttachmentStatus(Bubble::Sending);
    EXPECT_FALSE(bubble.look().sendFailedViewShown);
    EXPECT_FALSE(bubble.look().buttonHidden);
    EXPECT_TRUE(Bubble::retryButtonRect(QRectF(0, 0, 96, 96)).right() <
                Bubble::deleteButtonRect(QRectF(0, 0, 96, 96)).left());
}

TEST(AttachmentBubbleTest, APictureOfEveryLook) {
    const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "LORIMEL_GRAB_DIR is not set";
    }
    const std::pair<const char*, int> looks[] = {{"pdf", 1}, {"pdf", 2}, {"pdf", 3}, {"mp4", 4},
                                                 {"doc", 5}, {"zip", 6}, {"pdf", -2}};
    QImage sheet(8 + int(std::size(looks)) * 104, 112, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 8;
    for (const auto& [extension, status] : looks) {
        Bubble bubble;
        bubble.setFileExtension(QString::fromLatin1(extension));
        bubble.updateAttachmentStatus(status < 0 ? Bubble::ReadyToDownload : status);
        if (status == -2) {
            bubble.mouseEntered();
        }
        bubble.paint(painter, QRectF(x, 8, 96, 96), QImage());
        x += 104;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QString::fromLocal8Bit(folder) + QStringLiteral("/attachment-bubbles.png")));
}

} // namespace
