#pragma once

#include <QCache>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class VQX3ConfigFactory;
class QMovie;
class QUrl;
class VQX3MessageAttachmentController;
class VQX3QIBMessagesDataProvider;

// Paints the rows of the message table from the provider's data: own messages as
// bubbles on the right, others' on the left under the sender's name, files with their
// kind's picture and name, animated emojis large, and the notices (participants,
// subject, closed) centred. Matches of the search phrase are highlighted. Rows carry
// no widgets: painting follows the model, so a row never shows another message's state.
class VQX3QIBMessageRowDelegate : public QStyledItemDelegate {
public:
    // The rows of `provider`; animated emojis play unless `preferences` turn them off.
    VQX3QIBMessageRowDelegate(VQX3QIBMessagesDataProvider* provider, std::shared_ptr<VQX3ConfigFactory> preferences,
                              QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What an animated-emoji row shows for the body: the current frame of the emoji's
    // image while animation is on (the image plays while rows show it), else its still
    // picture; a null image for a body that is not in the conversation's emoji table.
    QImage animatedEmojiImageForBody(const QString& body) const;
    // Whether the image of that name plays now.
    bool isAnimatingImageNamed(const QString& imageName) const;
    // The file of an attachment row, whose bubble the row paints.
    using AttachmentLookup = std::function<std::shared_ptr<VQX3MessageAttachmentController>(const QModelIndex&)>;
    void setAttachmentLookup(AttachmentLookup lookup) { m_attachmentLookup = std::move(lookup); }
    // The width a row's text is laid out in, from the table's width and whether the row
    // is the user's own; the messaging window's rule when none is given (a table that
    // measures its rows otherwise, as the conference chat's, gives its own).
    using TextWidthRule = std::function<int(int tableWidth, bool own)>;
    void setTextWidthRule(TextWidthRule rule) { m_textWidthRule = std::move(rule); }
    // Where an attachment row's bubble sits in the row's bubble of that rectangle.
    static QRect attachmentBubbleRect(const QRectF& contentRect);
    static constexpr int AttachmentBubbleSize = 96;
    // Another's row: the sender's round picture at the top of the content, left of the
    // bubble, and the presence dot on its lower right.
    static QRectF senderAvatarRect(const QRect& row, int contentTop);
    static QRectF presenceDotRect(const QRectF& avatar);
    static constexpr int SenderAvatarSize = 26;
    static constexpr int PresenceDotSize = 9;
    // Where a file row's error line sits: at the bottom of the room beside the bubble.
    static QRectF errorIndicatorRect(const QRectF& besideBubble);
    // Where the parts of a file's row of that rectangle are: the attachment bubble (its
    // button), the room beside it for the name and size, and the error button.
    struct FileRowParts {
        QRect attachmentBubble;
        QRectF besideBubble;
        QRectF errorButton;
    };
    static FileRowParts fileRowParts(const QRect& row, const QModelIndex& index);
    // Where an own text row that was not sent shows its red send-failed button, left of
    // the sender line; an empty rectangle for any other row.
    static QRect sendFailedButtonRect(const QRect& row, const QModelIndex& index);
    static constexpr int ErrorIndicatorHeight = 22;
    // Where a text row's text sits in the row of that rectangle, with its font and the
    // bubble's colour behind it; an empty rectangle for any other kind of row.
    struct MessageText {
        QRectF rect;
        QFont font;
        QColor fill;
    };
    MessageText messageText(const QRect& row, const QModelIndex& index) const;
    // The same for a file's row: the text under the file; an empty rectangle for any
    // other kind of row.
    MessageText fileMessageText(const QRect& row, const QModelIndex& index) const;
    // The link of a text or file row's text under the point, as the row paints it;
    // none elsewhere.
    QUrl linkAt(const QRect& row, const QModelIndex& index, const QPoint& point) const;
    // Where a joined or left row's text is drawn: the label whose hover lists the
    // people who joined; an empty rectangle for any other kind of row.
    static QRect participantsTextRect(const QRect& row, const QModelIndex& index);

private:
    VQX3QIBMessagesDataProvider* m_provider;
    const std::shared_ptr<VQX3ConfigFactory> m_preferences;
    // The images of animated emojis that rows show, by name: playing ones pause when a
    // frame passes without a row drawing them.
    mutable QHash<QString, QPointer<QMovie>> m_movies;
    mutable QSet<QString> m_drawnMovies;
    mutable QHash<QString, QImage> m_stills;
    AttachmentLookup m_attachmentLookup;
    TextWidthRule m_textWidthRule;
    mutable QCache<QString, QImage> m_previews{16};
};
