#pragma once

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// The thumbnail of the file that waits in the composer: its preview in a rounded,
// light grey frame with the small picture of its kind on it. While the pointer is over
// it (or the keyboard is on it) the kind's picture gives way to a centred delete button
// and the frame gets a blue border. No preview means no file waits.
class VQX3ChatInputContainerAttachmentView : public QWidget {
public:
    inline static const QString ThumbnailIdentifier =
        QStringLiteral("VQX3AutomationQIBDraftAttachmentThumbnailIdentifier");
    inline static const QString DeleteAttachmentIdentifier =
        QStringLiteral("VQX3AutomationQIBDeleteAttachmentButtonIdentifier");
    static constexpr int MaxImageSize = 50;
    static constexpr int DeleteButtonsSize = 28;
    static constexpr int IconSize = 18;
    static constexpr int HoverBorderWidth = 2;

    explicit VQX3ChatInputContainerAttachmentView(QWidget* parent = nullptr);

    QImage thumbnailImage() const { return m_thumbnailImage; }
    // Shows the preview; a null image takes the file away. The handler hears each change.
    void setThumbnailImage(const QImage& image);
    void setThumbnailChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }
    bool hasAttachment() const { return !m_thumbnailImage.isNull(); }
    // The file's extension; a null one is ignored (the previous one and its picture stay).
    QString fileExtension() const { return m_fileExtension; }
    void setFileExtension(const QString& extension);
    // The small picture of the extension's kind.
    QImage iconImage() const;

    QLabel* thumbnailImageView() const { return m_thumbnailImageView; }
    QLabel* iconImageView() const { return m_iconImageView; }
    QPushButton* deleteAttachmentButton() const { return m_deleteAttachmentButton; }
    // The pointer (or the keyboard) is on it: delete button shown, icon hidden, border.
    bool isShowingDeleteButton() const { return m_entered; }
    int borderWidth() const { return m_entered ? HoverBorderWidth : 0; }
    void attachmentViewForMouseEntered(bool entered);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    bool keyboardInside() const;

    QImage m_thumbnailImage;
    QString m_fileExtension;
    QPointer<QLabel> m_thumbnailImageView;
    QPointer<QLabel> m_iconImageView;
    QPointer<QPushButton> m_deleteAttachmentButton;
    std::function<void()> m_changed;
    bool m_entered = false;
};
