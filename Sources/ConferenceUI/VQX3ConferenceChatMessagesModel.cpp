#include "VQX3ConferenceChatMessagesModel.h"

#include "Platform/VornuKexcore/Conference/KXChat.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/Messaging/VQX3QIBMessagesDataProvider.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"

#include <QFont>

#include <QSize>

#include <limits>

VQX3ConferenceChatMessagesModel::VQX3ConferenceChatMessagesModel(QObject* parent) : QAbstractListModel(parent) {}

void VQX3ConferenceChatMessagesModel::setMessages(const QList<std::shared_ptr<KXChatMessage>>& messages) {
    // Messages only ever join the end of the conversation shown; anything else is a
    // different conversation.
    const bool extends =
        messages.size() > m_messages.size() && std::equal(m_messages.begin(), m_messages.end(), messages.begin());
    if (extends) {
        beginInsertRows(QModelIndex(), int(m_messages.size()), int(messages.size()) - 1);
        m_messages = messages;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_messages = messages;
    m_bodies.clear();
    endResetModel();
}

void VQX3ConferenceChatMessagesModel::setTableWidth(int width) {
    if (width == m_tableWidth) {
        return;
    }
    m_tableWidth = width;
    if (!m_messages.isEmpty()) {
        emit dataChanged(index(0), index(int(m_messages.size()) - 1), {Qt::SizeHintRole});
        emit layoutChanged();
    }
}

int VQX3ConferenceChatMessagesModel::textWidthForTable(int tableWidth, bool own) {
    if (MaximumTextWidth > tableWidth - 94) {
        return tableWidth - (own ? 117 : 133);
    }
    return MaximumTextWidth;
}

int VQX3ConferenceChatMessagesModel::heightForMessage(const KXChatMessage& message, int tableWidth) {
    const bool own = message.sender() && message.sender()->isLocalUser();
    const int width = std::max(1, textWidthForTable(tableWidth, own));
    // The body's attributed text, measured in its own font.
    const VQX3AttributedString body =
        VQX3NSAttributedStringExtension::attributedStringForMessageBody(message.message());
    const qreal text = VQX3MessageTextMeasurer::heightForMessageSize(QSizeF(width, std::numeric_limits<int>::max()),
                                                                     body.string(), body.attributesAtIndex(0).font());
    return int(std::ceil(text)) + RowPadding;
}

QFont VQX3ConferenceChatMessagesModel::bodyFont() {
    return VQX3NSAttributedStringExtension::attributedStringForMessageBody(QStringLiteral(" "))
        .attributesAtIndex(0)
        .font();
}

const VQX3AttributedString& VQX3ConferenceChatMessagesModel::bodyTextOfRow(int row) const {
    const KXChatMessage* message = m_messages.at(row).get();
    auto found = m_bodies.find(message);
    if (found == m_bodies.end()) {
        found = m_bodies.insert(message,
                                VQX3NSAttributedStringExtension::attributedStringForMessageBody(message->message()));
    }
    return *found;
}

int VQX3ConferenceChatMessagesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant VQX3ConferenceChatMessagesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_messages.size()) {
        return {};
    }
    const auto& message = m_messages.at(index.row());
    const auto sender = message->sender();
    const bool own = sender && sender->isLocalUser();
    using Provider = VQX3QIBMessagesDataProvider;
    const QString time = VQX3NSDate::formattedTimeString(message->time());
    switch (role) {
    case Provider::KindRole:
        return int(own ? VQX3MessageRowKind::OutgoingMessage : VQX3MessageRowKind::IncomingMessage);
    case Provider::BodyRole:
    case Qt::DisplayRole:
        return message->message().isNull() ? QString() : message->message();
    case Provider::SenderRole:
        return sender ? sender->displayName() : QString();
    case Provider::TimeRole:
        return time;
    case Provider::UserAndTimeRole:
        // The conference form: "Me" and the time, the message being sent already.
        return Provider::userAndTimeText(4, time);
    case Provider::HideTimeRole:
    case Provider::FailedRole:
        return false;
    case Provider::BodyFontRole:
        return bodyFont();
    case Provider::BodyTextRole:
        // The conference's rows show their text without links.
        return QVariant::fromValue(bodyTextOfRow(index.row()));
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2: %3")
            .arg(own ? Provider::userAndTimeText(4, QString()).trimmed() : (sender ? sender->displayName() : QString()),
                 time, message->message());
    case Qt::SizeHintRole:
        return QSize(m_tableWidth, heightForMessage(*message, m_tableWidth));
    default:
        return {};
    }
}
