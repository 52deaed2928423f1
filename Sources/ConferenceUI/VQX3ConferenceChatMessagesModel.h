#pragma once

#include "Sources/Support/VQX3AttributedString.h"

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QList>

#include <memory>

class KXChatMessage;

// The conference chat's message table: one row per message of the conversation shown,
// oldest at the top, so that the newest lies at the bottom of the list. Each row is the
// messaging window's text row in its conference form (the user's own on the right with
// "Me" and the time, another's on the left under the sender's name and the time), read
// by the messaging rows' painter through the same roles.
class VQX3ConferenceChatMessagesModel : public QAbstractListModel {
    Q_OBJECT
public:
    // A row's height is its text's height and this.
    static constexpr int RowPadding = 51;
    // Past this table width the text keeps this width.
    static constexpr int MaximumTextWidth = 300;

    explicit VQX3ConferenceChatMessagesModel(QObject* parent = nullptr);

    void setMessages(const QList<std::shared_ptr<KXChatMessage>>& messages);
    const QList<std::shared_ptr<KXChatMessage>>& messages() const { return m_messages; }
    void setTableWidth(int width);
    int tableWidth() const { return m_tableWidth; }

    // The width the text of a row is laid out in: 300 where the table leaves room for
    // it (its width less 94), else the table's width less 117 for the user's own rows
    // or less 133 for others'.
    static int textWidthForTable(int tableWidth, bool own);
    static int heightForMessage(const KXChatMessage& message, int tableWidth);
    // The text's font: the theme's message font, as the rows draw it and their heights
    // measure it.
    static QFont bodyFont();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // A row's text as it is painted, made on its first painting.
    const VQX3AttributedString& bodyTextOfRow(int row) const;
    QList<std::shared_ptr<KXChatMessage>> m_messages;
    mutable QHash<const KXChatMessage*, VQX3AttributedString> m_bodies;
    int m_tableWidth = 0;
};
