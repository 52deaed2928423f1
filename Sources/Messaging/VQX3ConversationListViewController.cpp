/*
 * Lists the conversation history, or the search phrases, as painted rows and moves one set of
 * shortcut buttons to the row under the pointer. The manager reports through Relay to the
 * controller, which has the model take a new copy of the rows; the delegate then paints from the
 * model's roles. m_hoveredRow is the row that holds the shortcuts and m_currentRow the row a menu
 * was asked for, with -1 for none. While menuIsOpen answers true, pointer moves leave the hovered
 * row alone, and menuDidClose brings the shortcuts back to the row under the pointer.
 */
#include "VQX3ConversationListViewController.h"

#include "VQX3QIBConversationPopUpMenuViewController.h"
#include "VQX3ConversationViewController.h"
#include "VQX3MessagingConversation.h"
#include "VQX3MessagingConversationPresentation.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3QIBMessagingManager.h"
#include "VQX3SystemRowTexts.h"
#include "VQX3Tap2CallContextMenuController.h"
#include "VQX3Tap2CallMainController.h"

#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QCursor>
#include <QIcon>
#include <QTimer>
#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>

namespace {
QColor historyColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }
QColor historyColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }

// Whether the conversation is still active on the server (an inactive one shows the
// historical badge in place of its unread badge).
bool isActiveConversation(const VQX3MessagingConversation& conversation) {
    // A conversation without an underlying one counts as active, so it is never drawn as
    // historical.
    const auto kx = conversation.conversation();
    return !kx || kx->isActive();
}

// Paints the rows from the model's data: the conversation's name, its last message and
// time and its unread count; the notices centred.
class ConversationHistoryRowDelegate : public QStyledItemDelegate {
public:
    // shortcutsRoom answers, for a row, the room its shortcuts take at its right end (0
    // while they stand elsewhere).
    ConversationHistoryRowDelegate(std::function<int(int)> shortcutsRoom, QObject* parent)
        : QStyledItemDelegate(parent), m_shortcutsRoom(std::move(shortcutsRoom)) {}
    // The height comes from the model's SizeHintRole, so VQX3ConversationListModel::data alone
    // decides how tall a row is.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                     index.data(Qt::SizeHintRole).toSize().height());
    }
    // The base class is not called, so no selection or focus is drawn. The ground is filled first
    // because each branch draws only its texts and pictures over it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        using Kind = VQX3ConversationListModel::RowKind;
        const auto kind = Kind(index.data(VQX3ConversationListModel::KindRole).toInt());
        painter->save();
        const QRect rect = option.rect;
        painter->fillRect(rect, historyColor("VQX3White"));
        const QString text = index.data(Qt::DisplayRole).toString();
        switch (kind) {
        case Kind::Placeholder:
            painter->setPen(historyColor("VQX3MidGray"));
            painter->drawText(rect.adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
            break;
        case Kind::Error:
        case Kind::NoResult: {
            // The service error row: its colour by its type (0 the service notice, 1 an
            // empty search).
            painter->setPen(historyColor(
                VQX3SystemRowTexts::noticeColorKey(kind == Kind::Error ? 0 : 1, QStringLiteral("VQX3BlueGray"))));
            painter->drawText(rect.adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
            break;
        }
        case Kind::Phrase:
            painter->setPen(historyColor("VQX3NavyBlue"));
            // The text is elided to the width the rectangle leaves: 16 on the left and 12 on the
            // right make 28, so a row 300 wide gives it 272.
            painter->drawText(rect.adjusted(16, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width() - 28));
            break;
        case Kind::Conversation:
            paintConversation(painter, option, index);
            break;
        }
        painter->restore();
    }

private:
    using Model = VQX3ConversationListModel;

    // A conversation's row: the avatar with its presence, the name under its type badge,
    // the time (after the last attachment's icon), the last message and the unread badge.
    void paintConversation(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        const QRect rect = option.rect;
        // The room is above 0 just for the row the shortcuts stand on, so it also serves as the
        // sign that the row is hovered.
        const int room = m_shortcutsRoom ? m_shortcutsRoom(index.row()) : 0;
        const bool hovered = room > 0;
        // The model answers the look without the pointer, which it knows nothing about; the
        // hovered changes are laid over it here.
        const auto look = Model::rowLook(Model::Look(index.data(Model::LookRole).toInt()), hovered);
        if (hovered) {
            painter->fillRect(rect, historyColor("VQX3MidOrange"));
        }
        painter->setRenderHint(QPainter::Antialiasing);
        // The avatar with the presence dot at its lower right.
        const QRect avatar = avatarRect(rect);
        if (const QImage picture = index.data(Model::AvatarRole).value<QImage>(); !picture.isNull()) {
            drawRound(painter, picture, avatar);
        }
        if (const QImage dot = index.data(Model::PresenceImageRole).value<QImage>(); !dot.isNull()) {
            drawRound(painter, dot, presenceRect(avatar));
        }
        const auto textFont = [&option](int size, bool bold) {
            QFont font = option.font;
            font.setPixelSize(VQX3FontExtension::scaledPixelSize(float(size)));
            font.setBold(bold);
            return font;
        };
        const QFont timeFont = textFont(look.timeSize, look.bold);
        const QString time = index.data(Model::TimeRole).toString();
        const QString badge = index.data(Model::BadgeRole).toString();
        const bool historical = index.data(Model::HistoricalRole).toBool();
        // A hovered row draws no time, as the shortcuts take that place, so the icon that stands
        // before the time is left out as well.
        const QString attachment = hovered ? QString() : index.data(Model::AttachmentImageRole).toString();
        const int attachmentRoom = attachment.isEmpty() ? 0 : AttachmentIconSize + 4;
        const QFontMetrics badgeMetrics(option.font);
        // The historical icon is 14 wide and no badge is 0. A count takes its text plus 10 but at
        // least 24, so a text 9 wide gets a pill of 24 and one 20 wide gets 30.
        const int badgeWidth = historical        ? AttachmentIconSize
                               : badge.isEmpty() ? 0
                                                 : std::max(24, badgeMetrics.horizontalAdvance(badge) + 10);
        // The row is passed without its first 34 points, the room of the avatar, so the texts
        // start at 34 plus the margin of 12, which is 46. The time's width includes 8 of air and
        // the icon's room: a time 40 wide with an icon asks for 40 + 8 + 18 = 66.
        const auto parts = Model::conversationRowRects(
            rect.adjusted(AvatarRoom, 0, 0, 0), QFontMetrics(timeFont).horizontalAdvance(time) + 8 + attachmentRoom,
            badgeWidth, room);
        paintName(painter, parts.name, index, textFont(look.nameSize, look.bold), historyColor(look.nameColor));
        if (!parts.time.isEmpty()) {
            QRect timeRect = parts.time;
            if (attachmentRoom > 0) {
                const QRect iconRect(timeRect.left() + 4, timeRect.bottom() - AttachmentIconSize - 1,
                                     AttachmentIconSize, AttachmentIconSize);
                drawScaled(painter, iconRect, VQX3ToolkitImages::imageNamed(attachment), Qt::KeepAspectRatio);
                // The time keeps what the icon leaves. Of a part 66 wide, 4 go to the gap and 14
                // to the icon, so 48 remain for a text of 40.
                timeRect.setLeft(iconRect.right() + 1);
            }
            painter->setFont(timeFont);
            painter->setPen(historyColor(look.timeColor));
            painter->drawText(timeRect, Qt::AlignRight | Qt::AlignBottom, time);
        }
        painter->setFont(textFont(look.messageSize, look.bold));
        painter->setPen(historyColor(look.messageColor));
        // A single line is drawn: the text is elided to the part's width, which already stops
        // before the badge or the shortcuts.
        painter->drawText(parts.lastMessage, Qt::AlignLeft | Qt::AlignTop,
                          painter->fontMetrics().elidedText(index.data(Model::LastMessageRole).toString(),
                                                            Qt::ElideRight, parts.lastMessage.width()));
        if (!parts.badge.isEmpty()) {
            paintBadge(painter, parts.badge, index, option.font, historical, badge);
        }
        // A plain white line of one point along the row's lower edge, in either theme.
        painter->setPen(QColor(Qt::white));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    // The name, elided, after the conversation type's small badge.
    static void paintName(QPainter* painter, QRect name, const QModelIndex& index, const QFont& font,
                          const QColor& color) {
        if (const QImage type = index.data(Model::TypeImageRole).value<QImage>(); !type.isNull()) {
            const QRect badgeRect(name.left(), name.bottom() - TypeBadgeSize - 1, TypeBadgeSize, TypeBadgeSize);
            drawScaled(painter, badgeRect, type, Qt::KeepAspectRatio);
            // name is this method's own copy, so moving its left edge does not change the caller's
            // parts. The badge covers 12 points and the text starts 15 from the old left edge;
            // eliding below uses the narrowed width.
            name.setLeft(badgeRect.right() + 4);
        }
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(
            name, Qt::AlignLeft | Qt::AlignBottom,
            painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, name.width()));
    }

    // The historical conversation's icon, or the unread count on its pill.
    static void paintBadge(QPainter* painter, const QRect& pill, const QModelIndex& index, const QFont& font,
                           bool historical, const QString& badge) {
        // The historical icon takes the place of the count, so neither the pill nor the badge text
        // is drawn after it.
        if (historical) {
            const QImage icon = VQX3ToolkitImages::imageNamed(QStringLiteral("main-im-historical-conversation"));
            drawScaled(painter, QRect(pill.topLeft(), QSize(AttachmentIconSize, AttachmentIconSize)), icon,
                       Qt::KeepAspectRatio);
            return;
        }
        const QImage ground = VQX3ToolkitImages::imageNamed(index.data(Model::BadgeImageRole).toString());
        // When the toolkit has no picture of that name the pill is drawn as a plain rounded
        // rectangle, so the white count still has a ground to be read on.
        if (ground.isNull()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(historyColor("VQX3UnreadMessageIndicatorColor"));
            painter->drawRoundedRect(pill, 8, 8);
        } else {
            drawScaled(painter, pill, ground, Qt::IgnoreAspectRatio);
        }
        painter->setFont(font);
        painter->setPen(historyColor("VQX3White"));
        painter->drawText(pill, Qt::AlignCenter, badge);
    }

    static void drawScaled(QPainter* painter, const QRect& target, const QImage& image, Qt::AspectRatioMode mode) {
        painter->drawImage(target, image.scaled(target.size(), mode, Qt::SmoothTransformation));
    }

    static constexpr int AvatarSize = 26;
    static constexpr int AvatarRoom = 8 + AvatarSize;
    static constexpr int TypeBadgeSize = 12;
    static constexpr int AttachmentIconSize = 14;
    // The avatar is centred in the row's height: a row of 38 leaves (38 - 26) / 2 = 6 above it.
    static QRect avatarRect(const QRect& row) {
        return QRect(row.left() + 8, row.top() + (row.height() - AvatarSize) / 2, AvatarSize, AvatarSize);
    }
    // The dot reaches one point past the avatar's corner: for an avatar covering 0 to 25, the dot
    // covers 17 to 26 in each direction.
    static QRect presenceRect(const QRect& avatar) { return QRect(avatar.right() - 8, avatar.bottom() - 8, 10, 10); }
    // The clip is set between save and restore, because it would otherwise cut the texts painted
    // after the picture.
    static void drawRound(QPainter* painter, const QImage& image, const QRect& target) {
        painter->save();
        QPainterPath clip;
        clip.addEllipse(QRectF(target));
        painter->setClipPath(clip);
        painter->drawImage(target,
                           image.scaled(target.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        painter->restore();
    }
    std::function<int(int)> m_shortcutsRoom;
};
} // namespace

// Divides a row into time, name, badge and last message from plain numbers, with no view or
// painter. QRect's right and bottom are the last points inside, which is why 1 is added or taken
// away. A row 300 by 38 at 0,0 with a time of 50 and a badge of 24 gives left 12 and right 287,
// the time from 238 to 287, the name from 12 to 237, the badge from 264 to 287 and the message
// from 12 to 259. An empty rectangle means the part is not drawn.
VQX3ConversationListModel::ConversationRowRects
VQX3ConversationListModel::conversationRowRects(const QRect& row, int timeWidth, int badgeWidth, int shortcutsRoom) {
    constexpr int margin = 12;
    constexpr int gap = 4;
    ConversationRowRects parts;
    const int left = row.left() + margin;
    // The right end the texts may reach: the row's margin, or the shortcuts' left edge.
    const int right = shortcutsRoom > 0 ? row.right() - shortcutsRoom - gap : row.right() - margin;
    const int top = row.top() + 2;
    const int upperHeight = row.height() / 2 - 1;
    const int lowerTop = row.center().y() + 1;
    // The shortcuts take the time's place. With a room of 96 in a row 300 wide the texts end at
    // 299 - 96 - 4 = 199 and the time stays empty.
    if (shortcutsRoom <= 0 && timeWidth > 0) {
        parts.time = QRect(right - timeWidth + 1, top, timeWidth, upperHeight);
    }
    const int nameRight = parts.time.isEmpty() ? right : parts.time.left() - 1;
    // The right corner is never left of the left one, so a very narrow row gives a name one point
    // wide and not a rectangle turned inside out. The last message is held the same way.
    parts.name = QRect(QPoint(left, top), QPoint(std::max(left, nameRight), top + upperHeight - 1));
    // Too narrow a row leaves the badge out rather than draw it past its left end.
    if (badgeWidth > 0 && right - badgeWidth + 1 >= left) {
        parts.badge = QRect(right - badgeWidth + 1, lowerTop, badgeWidth, 16);
    }
    const int messageRight = parts.badge.isEmpty() ? right : parts.badge.left() - gap - 1;
    parts.lastMessage = QRect(QPoint(left, lowerTop), QPoint(std::max(left, messageRight), row.bottom() - 2));
    return parts;
}

// --- Model ---------------------------------------------------------------------------------

QString VQX3ConversationListModel::placeholderText(VQX3MessagingManagerState state, bool available) {
    // Unavailability is tested first, so a manager that is loaded but not available still gives
    // the text for missing messages.
    if (!available || state == VQX3MessagingManagerState::Unavailable) {
        return VQX3LocalizedString("VQX3NexboardMessagingErrorPlaceholder", "Messages are not available");
    }
    if (state == VQX3MessagingManagerState::Loaded) {
        return VQX3LocalizedString("VQX3NexboardMessagingPlaceholder", "Your recent messages will appear here");
    }
    return VQX3LocalizedString("VQX3NexboardMessagingLoadingPlaceholder", "Loading Messages...");
}

// Takes a new copy of the rows from the manager: the phrases in phrase mode, the found
// conversations once a search has finished, otherwise the conversations without drafts. Only one
// of the two lists is filled, and without a manager both stay empty, which leaves the placeholder.
void VQX3ConversationListModel::reload(bool searchActive) {
    QStringList phrases;
    QList<std::shared_ptr<VQX3MessagingConversation>> conversations;
    if (m_manager) {
        if (searchActive) {
            phrases = m_manager->searchHistoryPhrases();
        } else {
            conversations = m_manager->finishedLoadingSearchResults() ? m_manager->searchedConversations()
                                                                      : m_manager->conversationsWithoutDrafts();
        }
    }
    // Each row has its conversation recompute its name (before the rows change: the name
    // may be announced).
    for (const auto& conversation : std::as_const(conversations)) {
        conversation->updateConversationName();
    }
    // The members change only between the begin and end of the reset. Views read the model as soon
    // as the reset ends, so the mode and both lists have to fit together by then.
    beginResetModel();
    m_searchActive = searchActive;
    m_phrases = phrases;
    m_conversations = conversations;
    endResetModel();
    for (const auto& conversation : std::as_const(m_conversations)) {
        logLookOf(*conversation);
    }
}

// Zero stands for the single placeholder row, which rowCount adds. Phrases are counted before
// availability is tested, so they have rows even while messaging is unavailable. A finished search
// without a hit counts as one row, the one that says so.
int VQX3ConversationListModel::numberOfConversationsToShow() const {
    if (!m_manager || m_manager->searchConversationStarted()) {
        return 0;
    }
    if (m_searchActive) {
        return int(m_phrases.size());
    }
    if (!m_manager->isMessagingAvailable()) {
        return 0;
    }
    if (m_manager->finishedLoadingSearchResults() && m_conversations.isEmpty()) {
        return 1;
    }
    return int(m_conversations.size());
}

// The order of the tests decides the kind, and it follows numberOfConversationsToShow. Both read
// the manager's present state as well as the stored lists, so the kind of a row can change without
// a reload.
VQX3ConversationListModel::RowKind VQX3ConversationListModel::kindOfRow(int row) const {
    if (numberOfConversationsToShow() == 0) {
        return RowKind::Placeholder;
    }
    // Reached only with phrases in the list, since outside phrase mode an unavailable manager has
    // already given a count of 0 and so the placeholder.
    if (!m_manager->isMessagingAvailable()) {
        return RowKind::Error;
    }
    if (m_searchActive) {
        return RowKind::Phrase;
    }
    if (m_manager->finishedLoadingSearchResults() && m_conversations.isEmpty()) {
        return RowKind::NoResult;
    }
    // Outside phrase mode a row outside the list, such as -1, becomes a placeholder, so the stored
    // conversations are never read past their ends.
    return row >= 0 && row < m_conversations.size() ? RowKind::Conversation : RowKind::Placeholder;
}

// Null for -1, for rows past the end and for rows of another kind. Callers pass m_hoveredRow
// unchecked and test the result instead.
std::shared_ptr<VQX3MessagingConversation> VQX3ConversationListModel::conversationAtRow(int row) const {
    return kindOfRow(row) == RowKind::Conversation ? m_conversations.at(row) : nullptr;
}

QString VQX3ConversationListModel::phraseAtRow(int row) const {
    return kindOfRow(row) == RowKind::Phrase && row < m_phrases.size() ? m_phrases.at(row) : QString();
}

int VQX3ConversationListModel::rowHeight() const {
    // 38 points while messaging is available, 70 when it is not or when there is no manager, both
    // scaled with the font setting.
    return VQX3FontExtension::scaledLength(m_manager && m_manager->isMessagingAvailable() ? 38 : 70);
}

int VQX3ConversationListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent has no children. At the top there is at least one row,
    // which gives the placeholder its place.
    return parent.isValid() ? 0 : std::max(1, numberOfConversationsToShow());
}

QVariant VQX3ConversationListModel::rowText(const QModelIndex& index, RowKind kind, int role) const {
    const int row = index.row();
    switch (kind) {
    case RowKind::Placeholder:
        // Without a manager the second argument is false, so the text says that messages are not
        // available whatever state is passed.
        return placeholderText(m_manager ? m_manager->state() : VQX3MessagingManagerState::Loading,
                               m_manager && m_manager->isMessagingAvailable());
    case RowKind::Error:
        return VQX3MainWindowHosts::contactsAndDevices().anyMessagingProviderEnabled()
                   ? VQX3LocalizedString("VQX3QIBErrorDescriptionRow", "There is a problem with messaging service")
                   : VQX3LocalizedString("VQX3QIBIsDisabledDescriptionRow", "Multimedia Messaging is disabled");
    case RowKind::NoResult:
        return VQX3LocalizedString("VQX3QIBNoSearchResult", "No search result.");
    case RowKind::Phrase:
        return phraseAtRow(row);
    case RowKind::Conversation: {
        // Not tested for null: kind was worked out from the same row, and a Conversation row has a
        // conversation.
        const auto conversation = conversationAtRow(row);
        const QString name = conversation->messagingConversationName().isEmpty()
                                 ? VQX3LocalizedString("VQX3CreatedConversationTitle", "created conversation")
                                 : conversation->messagingConversationName();
        if (role == Qt::AccessibleTextRole) {
            // Both texts go into one arg call, which replaces the two markers in a single pass. A
            // name that itself holds "%2" is therefore read out unchanged.
            return QStringLiteral("%1, %2").arg(name, data(index, LastMessageRole).toString());
        }
        return name;
    }
    }
    return QVariant();
}

// The picture of a two-party conversation is the other party's, with the presence of a
// participant the contacts know; a group conversation has the group picture.
static QVariant conversationPicture(VQX3MessagingConversation& conversation, bool avatar) {
    if (conversation.isMultiParty()) {
        return avatar ? QVariant(VQX3MessagingConversationPresentation::defaultMultipartyConversationAvatar())
                      : QVariant();
    }
    const auto participant = conversation.p2pMessagingParticipant();
    if (!participant) {
        return QVariant();
    }
    if (avatar) {
        return participant->avatarImage();
    }
    // A participant without a contact gets no presence picture at all, and the delegate then
    // leaves the dot out.
    return participant->hasContact() ? QVariant(participant->contactPresenceImage()) : QVariant();
}

// The roles that every kind of row has are answered first. The rest depend on the row's
// conversation and give an empty value, 0 or the opened look when there is none, so the delegate
// can ask for them on any row.
QVariant VQX3ConversationListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    const RowKind kind = kindOfRow(row);
    if (role == KindRole) {
        return int(kind);
    }
    if (role == Qt::SizeHintRole) {
        // A placeholder fills the list; the other rows are 38 points (70 without messaging).
        return QSize(0, kind == RowKind::Placeholder ? std::max(rowHeight(), 120) : rowHeight());
    }
    if (role == ErrorTypeRole) {
        return kind == RowKind::Error ? 0 : 1;
    }
    const auto conversation = conversationAtRow(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return rowText(index, kind, role);
    case LastMessageRole:
        if (!conversation) {
            return QString();
        }
        // The conversation itself says whether it is part of a search; this is separate from the
        // model's m_searchActive, which marks the phrase mode.
        return conversation->searchActive()
                   ? searchMessageForMessage(conversation->lastMessageString(), conversation->searchResults().size())
                   : conversation->lastMessageString();
    case TimeRole:
        return conversation ? conversation->formatedLatestEntryTimeStampString() : QString();
    case UnreadRole:
        return conversation ? conversation->unreadMessageCount() : 0;
    case Qt::ToolTipRole:
        return conversation ? conversation->conversationNameTooltip() : QVariant();
    case AvatarRole:
    case PresenceImageRole:
        return conversation ? conversationPicture(*conversation, role == AvatarRole) : QVariant();
    case TypeImageRole:
        return conversation ? QVariant(conversation->conversationTypeImage()) : QVariant();
    case AttachmentImageRole:
        if (!conversation || !conversation->hasAttachments()) {
            return QString();
        }
        return conversation->hasUnviewedAttachment() ? QStringLiteral("main-im-attachment-unread")
                                                     : QStringLiteral("main-im-attachment-read");
    case BadgeRole:
        // An empty text tells the delegate to give the badge no width. An inactive conversation
        // gets it even with unread messages, because its icon stands there instead.
        return conversation ? badgeText(conversation->unreadMessageCount(), conversation->unreadBadgeDescription(),
                                        isActiveConversation(*conversation))
                            : QString();
    case BadgeImageRole:
        // Asked for the look without hovering, so the pill keeps its picture while the pointer is
        // on the row.
        return conversation
                   ? rowLook(lookFor(conversation->providerType(), conversation->hasUnreadMessagesSinceLastAccess()),
                             false)
                         .badgeImage
                   : QString();
    case HistoricalRole:
        return conversation && !isActiveConversation(*conversation);
    case LookRole:
        return int(conversation
                       ? lookFor(conversation->providerType(), conversation->hasUnreadMessagesSinceLastAccess())
                       : Look::Opened);
    default:
        return QVariant();
    }
}

// Writes to the log which look the row has and changes nothing; the look itself is worked out anew
// each time the row is painted.
void VQX3ConversationListModel::logLookOf(VQX3MessagingConversation& conversation) {
    const Look look = lookFor(conversation.providerType(), conversation.hasUnreadMessagesSinceLastAccess());
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), QStringLiteral("VQX3QIBConversationHistoryRowView"),
                   look == Look::Opened ? QStringLiteral("changeAttributesForOpenedConversation")
                                        : QStringLiteral("changeAttributesForNewConversation"));
}

// Only unread messages since the last access make a row new; the provider type then picks between
// the two new looks. Type 0 gives NewProviderZero, type 3 gives NewOther, and either type without
// such messages gives Opened.
VQX3ConversationListModel::Look VQX3ConversationListModel::lookFor(unsigned providerType, bool unreadSinceLastAccess) {
    if (!unreadSinceLastAccess) {
        return Look::Opened;
    }
    return providerType == 0 ? Look::NewProviderZero : Look::NewOther;
}

// The braces fill RowLook by position, so a change to the order of its fields has to be made in
// all three cases here too.
VQX3ConversationListModel::RowLook VQX3ConversationListModel::rowLook(Look look, bool hovered) {
    RowLook result;
    switch (look) {
    case Look::Opened:
        result = {QStringLiteral("VQX3BlueGray"),
                  QStringLiteral("VQX3MidGray"),
                  QStringLiteral("VQX3BlueGray"),
                  12,
                  11,
                  11,
                  false,
                  QStringLiteral("qib-badge-g")};
        break;
    case Look::NewProviderZero:
        result = {QStringLiteral("VQX3PresenceRed"),
                  QStringLiteral("VQX3ConversationHistoryLastMessageTextColor"),
                  QStringLiteral("VQX3PresenceRed"),
                  12,
                  12,
                  12,
                  false,
                  QStringLiteral("qib-badge-r")};
        break;
    case Look::NewOther:
        result = {QStringLiteral("VQX3BlueGray"),
                  QStringLiteral("VQX3MidGray"),
                  QStringLiteral("VQX3BlueGray"),
                  12,
                  12,
                  12,
                  true,
                  QStringLiteral("qib-badge-r")};
        break;
    }
    if (hovered) {
        // The time and the badge keep their looks; the time is hidden under the shortcuts.
        result.nameColor = QStringLiteral("VQX3White");
        result.messageColor = QStringLiteral("VQX3White");
        // Hovering sets one size and weight for all looks: a NewOther row goes from bold with a
        // message size of 12 to plain with 11 while the pointer is on it.
        result.nameSize = 12;
        result.messageSize = 11;
        result.bold = false;
    }
    return result;
}

QString VQX3ConversationListModel::badgeText(int unreadCount, const QString& description, bool active) {
    return unreadCount > 0 && active ? description : QString();
}

// Puts the number of hits before the last message: "hello" becomes "(1 match) hello" for one hit
// and "(4 matches) hello" for four. The translated text carries "%ld", which QString::arg does not
// know, so the number is put in with replace.
QString VQX3ConversationListModel::searchMessageForMessage(const QString& message, qsizetype results) {
    QString prefix;
    if (results == 1) {
        prefix = VQX3LocalizedString("VQX3QIBSearchMatchWithNumberLabel", "(%ld match)")
                     .replace(QStringLiteral("%ld"), QString::number(results));
    } else if (results >= 2) {
        prefix = VQX3LocalizedString("VQX3QIBSearchMatchesWithNumberLabel", "(%ld matches)")
                     .replace(QStringLiteral("%ld"), QString::number(results));
    }
    return prefix + QLatin1Char(' ') + message;
}

// --- Controller ---------------------------------------------------------------------------------

// The manager holds its search delegate weakly: this small object stands for the list.
class VQX3ConversationListViewController::Relay : public VQX3MessagingManagerConversationDelegate {
public:
    // The list is held through a QPointer, so a report that comes after the list is gone finds
    // null and does nothing.
    explicit Relay(VQX3ConversationListViewController* list) : m_list(list) {}
    void didUpdateConversation() override {
        if (m_list) {
            m_list->didUpdateConversation();
        }
    }
    void didUpdateConversationData() override {
        if (m_list) {
            m_list->didUpdateConversationData();
        }
    }

private:
    QPointer<VQX3ConversationListViewController> m_list;
};

// The list's own shortcut menus tell it when they open and close.
class VQX3ConversationListViewController::PopoverRelay : public VQX3PopoverDelegate {
public:
    // Given to the menu windows in place of the list itself. Like Relay it holds a QPointer, as a
    // window may still report after the list has gone.
    explicit PopoverRelay(VQX3ConversationListViewController* list) : m_list(list) {}
    void popoverDidOpen(VQX3Popover* popover) override {
        if (m_list) {
            m_list->popoverDidOpen(popover);
        }
    }
    void popoverDidCloseByUserInteraction(VQX3Popover* popover) override {
        if (m_list) {
            m_list->popoverDidCloseByUserInteraction(popover);
        }
    }

private:
    QPointer<VQX3ConversationListViewController> m_list;
};

// Members are set in the order the class declares them, not in the order written here. m_tap2Call
// has to stay declared before m_session: session is moved into m_session, and create would
// otherwise be handed an empty pointer.
VQX3ConversationListViewController::VQX3ConversationListViewController(
    const std::shared_ptr<VQX3QIBMessagingManager>& manager, std::shared_ptr<VQX3CallsSession> session,
    std::shared_ptr<VQX3ConversationViewEnvironment> environment, QWidget* parent)
    : QWidget(parent), m_relay(std::make_shared<Relay>(this)), m_tap2Call(VQX3Tap2CallMainController::create(session)),
      m_popoverRelay(std::make_shared<PopoverRelay>(this)), m_session(std::move(session)),
      m_environment(std::move(environment)) {
    // Both are used later without a null test, so the caller has to pass them; the assertion
    // checks this in debug builds only.
    Q_ASSERT(m_session && m_environment);
    setObjectName(VQX3AutomationConversationsListViewControllerIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3QIBConversationHistory", "Messages"));
    buildTable();
    buildShortcuts();
    observeCallGates();
    m_shortcuts->hide();
    connectShortcuts();
    // Comes last because it loads the rows and places the shortcuts, which needs the model, the
    // table and the buttons in place.
    updateMessagingManager(manager);
}

// The list of conversations, each row opened by a click or Return.
void VQX3ConversationListViewController::buildTable() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new VQX3ConversationListModel(this);
    // The toolkit's list, whose rows a screen reader presses to open them as Return does.
    m_table = new VQX3RowListView(this);
    m_table->setObjectName(ListIdentifier);
    m_table->setAccessibleName(accessibleName());
    m_table->setModel(m_model);
    // The delegate asks this while painting, so it always sees the present hovered row. isHidden
    // looks at the shortcuts' own state and not at whether the window is on screen.
    m_table->setItemDelegate(new ConversationHistoryRowDelegate(
        [this](int row) {
            // The shortcuts stand 8 from the row's right end (showShortcutsForRow).
            return row == m_hoveredRow && m_shortcuts && !m_shortcuts->isHidden() ? ShortcutsWidth : 0;
        },
        m_table));
    m_table->setFrameShape(QFrame::NoFrame);
    // Rows may be selected together; they draw no highlight of their own.
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setSpacing(0);
    // The list's own ground: "VQX3White".
    QPalette ground = m_table->palette();
    ground.setColor(QPalette::Base, historyColor("VQX3White"));
    m_table->setPalette(ground);
    // Without tracking, Qt sends move events only while a button is held, and the shortcuts would
    // not follow the pointer.
    m_table->setMouseTracking(true);
    // The viewport receives the mouse and wheel events of a scrolling view, so the filter sits
    // there and not on the table.
    m_table->viewport()->installEventFilter(this);
    layout->addWidget(m_table);
    // A press of the mouse opens a row (the list's event filter); Return and a screen
    // reader's press activate it.
    connect(m_table, &QListView::activated, this, [this](const QModelIndex& index) { activateRow(index.row()); });
}

// The shortcuts of the row under the pointer: one set of four buttons, 96 points wide,
// moved to that row.
void VQX3ConversationListViewController::buildShortcuts() {
    // A child of the viewport, so the rectangles visualRect gives can be used for its place as
    // they are, and it is cut off at the list's edges like the rows.
    m_shortcuts = new QWidget(m_table->viewport());
    m_shortcuts->setFixedSize(ShortcutsWidth, 24);
    auto* buttons = new QHBoxLayout(m_shortcuts);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    auto button = [this, buttons](const QString& identifier, const QString& name, const QString& picture) {
        auto* hover = new VQX3HoverButton(m_shortcuts);
        hover->setObjectName(identifier);
        hover->setAccessibleName(name);
        hover->setNormalImage(VQX3ToolkitImages::imageNamed(picture + QStringLiteral("-normal")));
        hover->setHoverImage(VQX3ToolkitImages::imageNamed(picture + QStringLiteral("-hover")));
        // The four buttons share the width evenly: 96 / 4 = 24, with no spacing or margins between
        // them.
        hover->setFixedSize(ShortcutsWidth / 4, 24);
        buttons->addWidget(hover);
        return hover;
    };
    // In the row's order: audio, video, open, more.
    m_call = button(CallButtonIdentifier, VQX3LocalizedString("VQX3QIBAudioCallButton", "Audio call"),
                    QStringLiteral("contact-action-phone"));
    m_videoCall = button(VideoButtonIdentifier, VQX3LocalizedString("VQX3QIBVideoCallButton", "Video call"),
                         QStringLiteral("contact-action-video"));
    m_open = button(OpenButtonIdentifier, VQX3LocalizedString("VQX3QIBOpenConversation", "Open the conversation"),
                    QStringLiteral("contact-action-im"));
    m_menuButton = button(MenuButtonIdentifier,
                          VQX3LocalizedString("VQX3MoreConversationOptionsTooltip", "More conversation options"),
                          QStringLiteral("contact-action-more"));
    m_open->setCustomToolTip(
        VQX3LocalizedString("VQX3QIBConversationHistoryRowView.imButton.tooltip", "Open Conversation"));
    m_menuButton->setCustomToolTip(VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options..."));
}

// The call shortcuts follow the call gates as they open and close, and the participant
// of the row under the pointer.
void VQX3ConversationListViewController::observeCallGates() {
    const QPointer<VQX3ConversationListViewController> guard(this);
    const auto gateChanged = [guard](const Notification&) {
        if (guard) {
            // Marks the states as reported for all rows, because a gate concerns every call. The
            // mark stays until reloadRows clears it and lets a disabled shortcut say that there is
            // no number.
            guard->m_callStatesReported = true;
            guard->updateDialButtonStates();
        }
    };
    m_session->audioFeatureManager().addObserver(this, gateChanged, VQX3NotificationAudioCallCanBeStarted);
    m_session->audioFeatureManager().addObserver(this, gateChanged, VQX3NotificationAudioConferenceCallCanBeStarted);
    m_session->videoFeatureManager().addObserver(this, gateChanged, VQX3NotificationVideoCallCanBeStarted);
    // The tap-to-call popover is not one of this list's own menu windows, so PopoverRelay does not
    // hear it; its closing is learned from this notification.
    m_callMenuObserver = NotificationCenter::defaultCenter().addObserver(
        VQX3Tap2CallContextMenuController::DidCloseMenuNotification, [guard](const Notification&) {
            // The tap-to-call popover closed: its row is no longer the current one.
            if (guard) {
                guard->m_currentRow = -1;
                guard->menuDidClose();
            }
        });
    // The rows' names, pictures and presence follow their participants.
    for (const QString& name : {VQX3NotificationContactPresenceLoaded, VQX3ContactAvatarDidChangeNotification}) {
        m_pictureObservers.push_back(
            NotificationCenter::defaultCenter().addObserver(name, [guard](const Notification&) {
                if (guard && guard->m_table) {
                    // A repaint is enough here: the model asks the participants for name, picture
                    // and presence each time a row is drawn and stores none of them.
                    guard->m_table->viewport()->update();
                }
            }));
    }
    m_participantObserver = NotificationCenter::defaultCenter().addObserver(
        VQX3MessagingConversation::ParticipantDidUpdateNotification, [guard](const Notification& notification) {
            if (!guard) {
                return;
            }
            if (guard->m_table) {
                guard->m_table->viewport()->update();
            }
            // The row of that conversation reports its call states again.
            guard->m_callStatesReportedFor.insert(notification.object.value<void*>());
            // Only the hovered row has buttons to update; for other rows the mark above is kept
            // until the pointer comes to them. The address is used just for comparing and is never
            // followed.
            const auto shown = guard->m_model->conversationAtRow(guard->m_hoveredRow);
            if (shown && notification.object.value<void*>() == static_cast<void*>(shown.get())) {
                guard->updateDialButtonStates();
            }
        });
}

// What the shortcuts do on a click and on a right click, and the right click on a row.
void VQX3ConversationListViewController::connectShortcuts() {
    // The handlers read m_hoveredRow at the moment of the click, which is why one connection for
    // each button serves all rows.
    connect(m_open, &QAbstractButton::clicked, this, [this] { activateRow(m_hoveredRow); });
    connect(m_call, &QAbstractButton::clicked, this, [this] { showLeftClickCallActionForRow(m_hoveredRow, false); });
    connect(m_videoCall, &QAbstractButton::clicked, this,
            [this] { showLeftClickCallActionForRow(m_hoveredRow, true); });
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] { showConversationMenuForRow(m_hoveredRow); });
    // Right clicks: on the call shortcuts the popover, on the open shortcut the people's
    // menus, anywhere else on a row its conversation menu.
    for (VQX3HoverButton* tool : {m_call.data(), m_videoCall.data(), m_open.data()}) {
        // With this policy Qt emits customContextMenuRequested for the button, which the
        // connections below rely on.
        tool->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    connect(m_call, &QWidget::customContextMenuRequested, this,
            [this] { showRightClickCallMenuForRow(m_hoveredRow, false); });
    connect(m_videoCall, &QWidget::customContextMenuRequested, this,
            [this] { showRightClickCallMenuForRow(m_hoveredRow, true); });
    connect(m_open, &QWidget::customContextMenuRequested, this,
            [this] { showRightClickConversationMenuForRow(m_hoveredRow); });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // For a scrolling view Qt gives this position in viewport coordinates, which is what
        // indexAt expects, so it is not mapped.
        const QModelIndex index = m_table->indexAt(position);
        if (index.isValid() && m_model->kindOfRow(index.row()) == VQX3ConversationListModel::RowKind::Conversation) {
            raiseForRightClick();
            // The menu hangs from m_menuButton, so the buttons have to stand on this row before it
            // is shown.
            showShortcutsForRow(index.row());
            showConversationMenuForRow(index.row());
        }
    });
}

// The menu goes first, with its delegates cleared, so its closing does not call back into a list
// that is being destroyed. The observers were added with this as their key and are removed by the
// same key.
VQX3ConversationListViewController::~VQX3ConversationListViewController() {
    releaseShortcutMenu();
    m_session->audioFeatureManager().removeObserver(this);
    m_session->videoFeatureManager().removeObserver(this);
}

// The model and the list must have the same manager, so it is changed in both before the rows are
// loaded again. Null is allowed and leaves the placeholder row.
void VQX3ConversationListViewController::updateMessagingManager(
    const std::shared_ptr<VQX3QIBMessagingManager>& manager) {
    m_manager = manager;
    m_model->setManager(manager);
    if (m_manager) {
        m_manager->setSearchDelegate(m_relay);
    }
    didUpdateConversation();
}

// Row numbers and conversations no longer match after a reload, so the marks of reported call
// states are dropped and the shortcuts are put away until the pointer moves again.
void VQX3ConversationListViewController::reloadRows(bool searchActive) {
    m_callStatesReported = false;
    m_callStatesReportedFor.clear();
    m_model->reload(searchActive);
    showShortcutsForRow(-1);
}

void VQX3ConversationListViewController::setSearchActive(bool active) { reloadRows(active); }

void VQX3ConversationListViewController::didUpdateConversation() {
    // Any change of the manager ends the phrase mode.
    reloadRows(false);
}

// The set of rows is unchanged, so they are announced as changed without a reset, and the hovered
// row and the selection stay. rowCount is at least 1, so the range below is never empty.
void VQX3ConversationListViewController::didUpdateConversationData() {
    if (m_model->rowCount() > 0) {
        emit m_model->dataChanged(m_model->index(0), m_model->index(m_model->rowCount() - 1));
    }
    // Every row's call shortcuts follow the conversation's new data.
    m_callStatesReported = true;
    updateDialButtonStates();
}

// Does the work of a press, of Return and of the open shortcut. Placeholder, error and no-result
// rows do nothing.
void VQX3ConversationListViewController::activateRow(int row) {
    using Kind = VQX3ConversationListModel::RowKind;
    switch (m_model->kindOfRow(row)) {
    case Kind::Conversation:
        if (auto conversation = m_model->conversationAtRow(row); conversation && m_manager) {
            m_manager->openConversationWindowForConversation(conversation);
        }
        break;
    case Kind::Phrase:
        if (m_manager) {
            m_manager->searchPhrase(m_model->phraseAtRow(row));
        }
        break;
    default:
        break;
    }
}

// Returns the window, or null when the row holds no conversation. The item states are read once,
// as the menu is built, and do not follow later changes while it is open.
VQX3MenuWindow* VQX3ConversationListViewController::showConversationMenuForRow(int row) {
    const auto conversation = m_model->conversationAtRow(row);
    if (!conversation) {
        return nullptr;
    }
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), ClassName,
                   QStringLiteral("showConversationMenuForConversation:inView:forRowView:"),
                   conversation->conversationId());
    // Moves the shortcuts to the row first, because showShortcutMenu takes m_menuButton as the
    // anchor.
    setCurrentRow(row);
    // conversationMenuForConversation:
    QList<std::shared_ptr<VQX3MenuNode>> entries;
    VQX3MenuNode::Values read;
    read.title = VQX3LocalizedString("VQX3MarkAllAsReadTitle", "Mark All as Read");
    read.automationIdentifier = MarkAllAsReadItemIdentifier;
    read.enabled = conversation->hasUnreadMessages();
    // The handler shares ownership of the conversation, so it acts on the one the menu was opened
    // for even when the rows are reloaded meanwhile. The leave item does the same.
    read.onClickHandler = [conversation](const std::shared_ptr<VQX3MenuNode>&) {
        VQX3Log::debug(QStringLiteral("[%@] Mark all content as read menu item clicked from shortcuts. { Called "
                                      "from: %@ }"),
                       ClassName, conversation->conversationId());
        conversation->markAllContentAsRead();
    };
    entries.append(VQX3MenuNode::make(read));
    VQX3MenuNode::Values leave;
    leave.title = VQX3LocalizedString("VQX3LeaveConversationTitle", "Leave Conversation");
    leave.automationIdentifier = LeaveItemIdentifier;
    leave.enabled = conversation->canLeave();
    leave.onClickHandler = [conversation](const std::shared_ptr<VQX3MenuNode>&) {
        VQX3Log::debug(QStringLiteral("[%@] Leave conversation menu item clicked from shortcuts. { Called from: %@ }"),
                       ClassName, conversation->conversationId());
        conversation->leaveConversation();
    };
    entries.append(VQX3MenuNode::make(leave));
    return showShortcutMenu(entries, VQX3AutomationQibShortcutsMenuIdentifier, m_menuButton);
}

// A shortcut menu next to the anchor: 190 × 34 items on "VQX3BlueGray", the arrow at the
// anchor's end and as wide as it, below or to the left, round corners; this list hears
// it open and close.
VQX3MenuWindow*
VQX3ConversationListViewController::showShortcutMenu(const QList<std::shared_ptr<VQX3MenuNode>>& entries,
                                                     const QString& identifier, QWidget* anchor) {
    // The earlier menu has to be closed before the members below are overwritten, or nothing here
    // could reach its window any more.
    releaseShortcutMenu();
    m_rootMenuNode = std::make_shared<VQX3MenuNode>();
    m_rootMenuNode->setChildren(entries);
    m_menuFlowController = VQX3MenuFlowController::make();
    m_menuFlowController->setWidthOfView(190);
    m_menuFlowController->setHeightOfView(34);
    auto* window = new VQX3MenuWindow(m_menuFlowController, m_rootMenuNode);
    // Stored before the window is shown: popoverDidOpen compares the reporting popover with this
    // pointer and would ignore the new menu if it were set later.
    m_menuWindow = window;
    window->setObjectName(identifier);
    window->setPopoverBackgroundColor(historyColor("VQX3BlueGray"));
    window->setPreferredArrowPosition(1.0);
    window->setArrowWidth(anchor ? anchor->width() : 30);
    window->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Left);
    window->setRoundCorners(true);
    window->setPopoverDelegate(m_popoverRelay);
    if (anchor) {
        window->showRelativeToRect(QRectF(anchor->rect()), anchor);
    }
    m_menuFlowController->setMenuOpen(true);
    return window;
}

// The delegates are cleared before the close, so closing the menu from here is not taken for the
// user's: popoverDidCloseByUserInteraction would reset m_currentRow, which setCurrentRow may just
// have set for the next menu. Calling it with no menu open does no harm.
void VQX3ConversationListViewController::releaseShortcutMenu() {
    if (m_menuFlowController) {
        m_menuFlowController->setDelegate({});
    }
    if (m_menuWindow) {
        m_menuWindow->setPopoverDelegate({});
        if (m_menuWindow->isVisible()) {
            m_menuWindow->close();
        }
        m_menuWindow->release();
    }
    m_menuWindow = nullptr;
    m_menuFlowController.reset();
    m_rootMenuNode.reset();
}

// Each menu is asked for through here first, so that the button it hangs from stands on the right
// row.
void VQX3ConversationListViewController::setCurrentRow(int row) {
    m_currentRow = row;
    showShortcutsForRow(row);
}

// Three kinds of menu can belong to a row: a window of this list, the contact's messaging menu and
// the tap-to-call popover. As long as one is open, the hovered row is kept.
bool VQX3ConversationListViewController::menuIsOpen() const {
    return (m_menuWindow && m_menuWindow->isVisible()) || (m_messagesPopup && m_messagesPopup->isMenuOpen()) ||
           (m_tap2Call && m_tap2Call->isMenuOpen());
}

void VQX3ConversationListViewController::popoverDidOpen(VQX3Popover* popover) {
    // A report from a menu that has been replaced in the meantime is ignored; it would otherwise
    // move the shortcuts for the wrong row.
    if (popover != m_menuWindow.data()) {
        return;
    }
    if (m_currentRow >= 0) {
        // The pointer may have reached another row before the menu opened, so the shortcuts are
        // put back on the menu's own row.
        showShortcutsForRow(m_currentRow);
    }
}

void VQX3ConversationListViewController::popoverDidCloseByUserInteraction(VQX3Popover* popover) {
    if (popover != m_menuWindow.data()) {
        return;
    }
    m_currentRow = -1;
    // The window goes once its closing is over; the row keeps its look only under the pointer.
    QTimer::singleShot(0, this, [this] {
        // Another menu may have been opened before this runs; it is visible and therefore kept.
        // The timer is bound to this, so nothing runs once the list is gone.
        if (m_menuWindow && !m_menuWindow->isVisible()) {
            releaseShortcutMenu();
        }
        menuDidClose();
    });
}

// Does nothing while another menu is still open, which keeps that menu's row hovered. Otherwise
// the pointer's present place decides, since its moves were ignored while the menu was open.
void VQX3ConversationListViewController::menuDidClose() {
    if (menuIsOpen() || !m_table) {
        return;
    }
    // The row keeps its look only while the pointer is still over it.
    const QPoint pointer = m_table->viewport()->mapFromGlobal(QCursor::pos());
    // A pointer outside the viewport counts as being on no row, and -1 then hides the shortcuts.
    const QModelIndex under = m_table->viewport()->rect().contains(pointer) ? m_table->indexAt(pointer) : QModelIndex();
    showShortcutsForRow(under.isValid() ? under.row() : -1);
}

void VQX3ConversationListViewController::raiseForRightClick() {
    if (QWidget* top = window()) {
        top->raise();
        top->activateWindow();
    }
}

// A group opens the popover, where the choice is made; with one other party the call starts at
// once on the preferred number. A missing participant or an empty number ends here without a call.
void VQX3ConversationListViewController::showLeftClickCallActionForRow(int row, bool video) {
    const auto conversation = m_model->conversationAtRow(row);
    if (!conversation) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), ClassName,
                   video ? QStringLiteral("showLeftClikVideoActionForConversation:inView:forRowView:")
                         : QStringLiteral("showLeftClickAudioActionForConversation:inView:forRowView:"),
                   conversation->conversationId());
    if (conversation->isMultiParty()) {
        setCurrentRow(row);
        callMenuForRow(row, video);
        return;
    }
    const auto participant = conversation->p2pMessagingParticipant();
    const QString number = participant ? participant->preferedPhoneEndpoindAddress() : QString();
    if (number.isEmpty()) {
        return;
    }
    if (video) {
        m_tap2Call->contextMenu()->makeVideoCall(number);
    } else {
        m_tap2Call->contextMenu()->makeAudioCall(number);
    }
}

// Unlike the left click, this opens the popover for two-party conversations as well, so another
// way to call can be chosen.
void VQX3ConversationListViewController::showRightClickCallMenuForRow(int row, bool video) {
    const auto conversation = m_model->conversationAtRow(row);
    if (!conversation) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), ClassName,
                   video ? QStringLiteral("showRightClickVideoCallMenuForConversation:inView:forRowView:")
                         : QStringLiteral("showRightClickAudioCallMenuForConversation:inView:forRowView:"),
                   conversation->conversationId());
    raiseForRightClick();
    setCurrentRow(row);
    callMenuForRow(row, video);
}

// callMenuForConversation:wtihVideo:inView: — the tap-to-call popover at the shortcut.
void VQX3ConversationListViewController::callMenuForRow(int row, bool video) {
    const auto conversation = m_model->conversationAtRow(row);
    VQX3HoverButton* anchor = video ? m_videoCall : m_call;
    if (!conversation || !anchor) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName,
                   QStringLiteral("callMenuForConversation:wtihVideo:inView:"));
    m_tap2Call->showVideoCallMenu(video, false, conversation, QRectF(anchor->rect()), anchor);
}

// Offers a new conversation with the same people. A group gets one item that starts it with the
// group's addresses; one other party gets the messaging menu of the contact. Null means that no
// menu was shown.
VQX3MenuWindow* VQX3ConversationListViewController::showRightClickConversationMenuForRow(int row) {
    const auto conversation = m_model->conversationAtRow(row);
    if (!conversation || !m_manager) {
        return nullptr;
    }
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), ClassName,
                   QStringLiteral("showRightClickQIBConversationMenuForConversation:inView:forRowView:"),
                   conversation->conversationId());
    raiseForRightClick();
    if (conversation->isMultiParty()) {
        setCurrentRow(row);
        // rightClickQIBConversationMenuForMultiPartyConversation:
        const std::weak_ptr<VQX3QIBMessagingManager> manager = m_manager;
        VQX3MenuNode::Values start;
        start.title = VQX3LocalizedString("VQX3StartNewConversationTitle", "Start a new conversation:");
        start.automationIdentifier = StartNewConversationItemIdentifier;
        // The provider type and addresses are copied while the menu is built, and the manager is
        // held weakly. An open menu therefore does not keep the manager alive, and a click after
        // it has gone does nothing.
        start.onClickHandler = [manager, providerType = conversation->providerType(),
                                addresses =
                                    conversation->participantAddresses()](const std::shared_ptr<VQX3MenuNode>&) {
            if (auto current = manager.lock()) {
                current->createConversationForProviderType(unsigned(providerType), addresses, {}, QString(), QString(),
                                                           QUrl());
            }
        };
        return showShortcutMenu({VQX3MenuNode::make(start)}, VQX3AutomationQibMultiPartyShortcutsMenuIdentifier,
                                m_open);
    }
    // The contact's messaging menu, without its conversations: new ones by address.
    const auto participant = conversation->p2pMessagingParticipant();
    const auto contact = participant ? participant->contact() : nullptr;
    if (!contact) {
        return nullptr; // nobody known to offer a menu for
    }
    setCurrentRow(row);
    // Clears the list's earlier menu and its flow controller, since this menu brings its own
    // window and does not go through showShortcutMenu.
    releaseShortcutMenu();
    m_messagesPopup = VQX3QIBConversationPopUpMenuViewController::create();
    m_messagesPopup->setMessagingManager(m_manager);
    m_messagesPopup->configureForConversations({}, contact);
    VQX3MenuWindow* window = m_messagesPopup->menuWindow();
    // Kept in the same member as the list's own menus, so menuIsOpen sees this window and
    // releaseShortcutMenu closes it before the next one.
    m_menuWindow = window;
    if (m_open) {
        window->showRelativeToRect(QRectF(m_open->rect()), m_open);
    }
    m_messagesPopup->setMenuOpen(true);
    return window;
}

// Moves the shortcuts to a row, or hides them when the row holds no conversation. Sets
// m_hoveredRow, on which the painting, the clicks and the call states depend, so it has to be set
// before showDialButtonStates is called below.
void VQX3ConversationListViewController::showShortcutsForRow(int row) {
    if (!m_shortcuts) {
        return;
    }
    const bool conversation = m_model->kindOfRow(row) == VQX3ConversationListModel::RowKind::Conversation &&
                              row < m_model->numberOfConversationsToShow();
    const int previous = m_hoveredRow;
    m_hoveredRow = conversation ? row : -1;
    // The row the shortcuts leave takes its opened or new look again.
    if (previous != m_hoveredRow) {
        if (const auto left = m_model->conversationAtRow(previous)) {
            VQX3ConversationListModel::logLookOf(*left);
        }
    }
    if (!conversation) {
        m_shortcuts->hide();
        m_table->viewport()->update();
        return;
    }
    showDialButtonStates();
    const QRect rect = m_table->visualRect(m_model->index(row));
    // The buttons end at the row's right edge: in a row covering 0 to 299 they start at 299 + 1 -
    // 96 = 204, while the texts stop at 199. In a row 38 high they stand (38 - 24) / 2 = 7 from
    // its top.
    m_shortcuts->move(rect.right() + 1 - ShortcutsWidth, rect.top() + (rect.height() - m_shortcuts->height()) / 2);
    m_shortcuts->show();
    m_shortcuts->raise();
    // The rows the shortcuts left and reached draw their texts for them.
    m_table->viewport()->update();
}

// For news about the calls: marks the hovered conversation as reported and then shows the states.
// Merely moving the pointer to a row calls showDialButtonStates alone, which sets no mark.
void VQX3ConversationListViewController::updateDialButtonStates() {
    if (const auto item = m_model->conversationAtRow(m_hoveredRow)) {
        m_callStatesReportedFor.insert(item.get());
    }
    showDialButtonStates();
}

void VQX3ConversationListViewController::showDialButtonStates() {
    const auto item = m_model->conversationAtRow(m_hoveredRow);
    if (!m_call || !m_videoCall) {
        return;
    }
    // Shown only where calls may be made at all; enabled where the participants can be
    // called (one with a number, or several while a conference can start) and the call
    // gate is open. The tooltip names the number; once the states were reported again
    // since the row was taken, a disabled shortcut says there is none.
    const auto availability = m_environment->callAvailability(m_session->callSessionManager());
    // Without a hovered conversation this is false, so both call buttons are disabled. The same
    // answer is used for audio and video; the two differ only by their gates.
    const bool callable = item && item->canMakeCallWithParticipants(m_session->audioFeatureManager());
    const bool reported = m_callStatesReported || (item && m_callStatesReportedFor.contains(item.get()));
    const QString number =
        item ? VQX3MessagingConversationPresentation::phoneNumberToolTipForConversation(item) : QString();
    const std::pair<VQX3HoverButton*, bool> buttons[] = {{m_call.data(), availability.audioCallCanBeStarted},
                                                         {m_videoCall.data(), availability.videoCallCanBeStarted}};
    for (const auto& [button, canStart] : buttons) {
        // All three have to hold: calls are allowed at all, the participants can be called, and
        // the gate for this kind of call is open. The first also decides whether the button is
        // visible.
        const bool enabled = availability.callingAllowed && callable && canStart;
        button->setVisible(availability.callingAllowed);
        button->setEnabled(enabled);
        // An enabled button names the number, and so does a disabled one as long as nothing was
        // reported. After a report a disabled one says that there is no number.
        button->setCustomToolTip(enabled || !reported ? number
                                                      : VQX3LocalizedString("VQX3QIBNoPhoneNumber", "No Phone Number"));
    }
    // Visible shortcuts stand on a row, which may have moved or changed its size since they were
    // placed, so they are lined up with it again.
    if (m_shortcuts && !m_shortcuts->isHidden()) {
        const QRect rect = m_table->visualRect(m_model->index(m_hoveredRow));
        m_shortcuts->move(rect.right() + 1 - ShortcutsWidth, rect.top() + (rect.height() - m_shortcuts->height()) / 2);
    }
}

// Handles left presses, pointer moves, the wheel and leaving for the table's viewport. Returning
// true keeps an event from the view; whatever is not handled goes on to the base class and from
// there to the view.
bool VQX3ConversationListViewController::eventFilter(QObject* watched, QEvent* event) {
    if (m_table && watched == m_table->viewport()) {
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A press opens the conversation of its row, or searches the phrase of its
            // row; each press of a double click does.
            const QModelIndex index = m_table->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            using Kind = VQX3ConversationListModel::RowKind;
            const Kind kind = m_model->kindOfRow(index.isValid() ? index.row() : -1);
            // The index is tested along with the kind, because in phrase mode kindOfRow answers
            // Phrase even for -1, and a press below the last phrase would otherwise count as one
            // on a row.
            if (index.isValid() && (kind == Kind::Conversation || kind == Kind::Phrase)) {
                // The press is kept from the view below, so the view does not make this row the
                // current one by itself.
                m_table->setCurrentIndex(index);
                activateRow(index.row());
                return true;
            }
        } else if (event->type() == QEvent::MouseMove) {
            const QModelIndex index = m_table->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // Empty space under the rows gives -1, which hides the shortcuts.
            const int row = index.isValid() ? index.row() : -1;
            // A menu open for a row keeps that row in its hovered look until it closes.
            if (row != m_hoveredRow && !menuIsOpen()) {
                showShortcutsForRow(row);
            }
        } else if (event->type() == QEvent::Wheel && !scrollingEnabled()) {
            // The list stands still while a menu of one of its rows is open.
            return true;
        } else if (event->type() == QEvent::Leave && m_shortcuts && !m_shortcuts->underMouse() && !menuIsOpen()) {
            // Not reached while the pointer is on the shortcuts or a menu is open, as the buttons
            // would then vanish from under the pointer or the menu would lose its anchor.
            showShortcutsForRow(-1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QListView* VQX3ConversationListViewController::tableView() const { return m_table; }
