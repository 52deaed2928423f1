#pragma once

#include <QStyledItemDelegate>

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

private:
    VQX3QIBMessagesDataProvider* m_provider;
    QHash<QString, QString> m_glyphs;
};
