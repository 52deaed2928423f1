#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// The bubble of an attachment row: the file's preview on a light field, and over it the
// state of the transfer: a translucent overlay and a border while the file is not yet
// opened, the "Sending..." or "Downloading..." label, one button picture that tells
// what a click does (the file kind's picture, the download picture while the pointer
// is over a file that can be downloaded, cancel while downloading, play for a
// downloaded sound or film, retry after a failed download), and the Retry and Delete
// pair when sending failed. It is kept per message and told every status of its file;
// the row paints it and acts on its clicks. Main thread only.
class VQX3AttachmentBubbleView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AttachmentBubbleView");
    // The file kinds, numbered as the composer's thumbnail reads them too.
    enum FileType : int {
        Video = 0,
        Audio = 1,
        Picture = 2,
        Document = 3,
        PDF = 4,
        Presentation = 5,
        Spreadsheet = 6,
        Archive = 7,
        Other = 8
    };
    // The SDK statuses of a file.
    enum Status : int {
        Draft = 0,
        Sending = 1,
        ReadyToDownload = 2,
        Downloading = 3,
        ReadyToConsume = 4,
        Consumed = 5,
        SendingFailed = 6,
        Recorded = 7
    };
    // What the bubble shows now.
    struct Look {
        bool border = false;      // the "VQX3MidBlue" border, 2 wide
        double overlayAlpha = 0;  // the "VQX3MidBlue" overlay
        bool buttonHidden = true; // the attachment button
        double buttonAlpha = 1;   //
        bool buttonAboveOverlay = false;
        QString normalImage; // the button's pictures
        QString hoverImage;
        QString operationText;            // "Sending...", "Downloading..." or empty
        bool sendFailedViewShown = false; // the Retry and Delete pair
        bool operator==(const Look&) const = default;
    };

    // The kind of an extension: searched, ignoring case, inside each kind's list text
    // in a fixed order; no list holds it (or it is empty): Other.
    static int fileType(const QString& extension);
    static QString largeIconName(int fileType);
    static QString smallIconName(int fileType);

    QString fileExtension() const { return m_fileExtension; }
    void setFileExtension(const QString& extension) { m_fileExtension = extension; }
    int status() const { return m_status; }
    int fileType() const { return fileType(m_fileExtension); }
    const Look& look() const { return m_look; }
    bool isHovered() const { return m_hovered; }

    // Records a status from 0 to 7 and sets its looks; any other value only clears
    // the label.
    void updateAttachmentStatus(int status);
    // A download that ended with an error: border and overlay, the retry picture; the
    // status stays.
    void downloadingFailedAttachmentStatusViewSetup();
    void mouseEntered();
    void mouseExited();

    // Where the Retry and Delete pair sits in a bubble of that rectangle.
    static QRectF retryButtonRect(const QRectF& bubble);
    static QRectF deleteButtonRect(const QRectF& bubble);
    // The button of the pair under the pointer: its hover picture shows and its tooltip
    // ("Retry", "Delete") goes with it.
    enum class PairButton : int { None = 0, Retry = 1, Delete = 2 };
    static PairButton pairButtonAt(const QRectF& bubble, const QPointF& point);
    static QString pairButtonToolTip(PairButton button);
    PairButton hoveredPairButton() const { return m_hoveredPairButton; }
    // The pictures the pair shows now: Retry's and Delete's.
    std::pair<QString, QString> pairButtonImages() const;
    // Answers whether the hovered button changed.
    bool setHoveredPairButton(PairButton button);
    // Paints the bubble into the rectangle over the preview (none: the field alone).
    void paint(QPainter& painter, const QRectF& bubble, const QImage& preview) const;

private:
    void showImageBorder(bool show);
    void updateImageButton(const QString& normal, const QString& hover);
    void updateButtonImagesDependOnFileExtenstion();
    void setupConsumption();
    void hideAttachmentSendFailedView() { m_look.sendFailedViewShown = m_status == SendingFailed; }

    QString m_fileExtension;
    int m_status = Draft;
    bool m_hovered = false;
    PairButton m_hoveredPairButton = PairButton::None;
    Look m_look;
};
