#pragma once

#include <QCache>
#include <QImage>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class VQX3MessageAttachmentController;
class VQX3QIBMessagesDataProvider;

// Paints the rows of the message table from the provider's data: own messages as
// bubbles on the right, others' on the left under the sender's name, files with their
// kind's picture and name, animated emojis large, and the notices (participants,
// subject, closed) centred. Matches of the search phrase are highlighted. Rows carry
// no widgets: painting follows the model, so a row never shows another message's state.
class VQX3QIBMessageRowDelegate : public QStyledItemDelegate {
public:
    explicit VQX3QIBMessageRowDelegate(VQX3QIBMessagesDataProvider* provider, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The animated-emoji table: key to the emoji it shows.
    void setEmojiGlyphs(const QHash<QString, QString>& glyphs) { m_glyphs = glyphs; }
    // The file of an attachment row, whose bubble the row paints.
    using AttachmentLookup = std::function<std::shared_ptr<VQX3MessageAttachmentController>(const QModelIndex&)>;
    void setAttachmentLookup(AttachmentLookup lookup) { m_attachmentLookup = std::move(lookup); }
    // Where an attachment row's bubble sits in the row's bubble of that rectangle.
    static QRect attachmentBubbleRect(const QRectF& contentRect);
    static constexpr int AttachmentBubbleSize = 96;

private:
    VQX3QIBMessagesDataProvider* m_provider;
    QHash<QString, QString> m_glyphs;
    AttachmentLookup m_attachmentLookup;
    mutable QCache<QString, QImage> m_previews{16};
};
