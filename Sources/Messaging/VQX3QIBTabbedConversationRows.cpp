#include "VQX3QIBTabbedConversationRows.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingConversationPresentation.h"
#include "VQX3MessagingParticipant.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
QColor tabColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }

void logRowCall(const char* method) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3QIBTabbedConversationRowView::ClassName,
                   QString::fromLatin1(method));
}

void drawCenteredRound(QPainter* painter, const QImage& image, const QRect& target) {
    if (image.isNull() || target.isEmpty()) {
        return;
    }
    painter->save();
    QPainterPath clip;
    clip.addEllipse(QRectF(target));
    painter->setClipPath(clip);
    const int side = std::min(image.width(), image.height());
    const QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    painter->drawImage(target, square.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter->restore();
}

const VQX3QIBTabbedConversationRowView* rowViewOf(const QModelIndex& index) {
    return static_cast<const VQX3QIBTabbedConversationRowView*>(
        index.data(VQX3QIBTabbedConversationRowDelegate::RowViewRole).value<const void*>());
}
} // namespace

// --- The tab's state ----------------------------------------------------------------

VQX3QIBTabbedConversationRowView::TitleAttributes VQX3QIBTabbedConversationRowView::openedAttributes() {
    return {QStringLiteral("VQX3BlueGray"), 12, false, QStringLiteral("qib-badge-g")};
}

VQX3QIBTabbedConversationRowView::TitleAttributes VQX3QIBTabbedConversationRowView::newAttributes() {
    return {QStringLiteral("VQX3PresenceRed"), 12, true, QStringLiteral("qib-badge-r")};
}

void VQX3QIBTabbedConversationRowView::attributesForOppenedConversation() {
    logRowCall("attributesForOppenedConversation");
    m_conversationTitleAtribbutes = openedAttributes();
}

void VQX3QIBTabbedConversationRowView::attributesForNewConversation() {
    logRowCall("attributesForNewConversation");
    m_conversationTitleAtribbutes = newAttributes();
}

void VQX3QIBTabbedConversationRowView::updateConversationTitle(const QString& name) {
    m_displayName =
        name.isNull() ? VQX3LocalizedString("VQX3CreatedConversationTitle", "created conversation") : QString(name);
}

QString VQX3QIBTabbedConversationRowView::unreadTooltip(int unreadCount) {
    if (unreadCount <= 99) {
        return QString();
    }
    return cocoaFormat(VQX3LocalizedString("VQX3QIBToolTipUnreadMessages", "%li unread messages"), qint64(unreadCount));
}

VQX3QIBTabbedConversationRowView::TitleLook
VQX3QIBTabbedConversationRowView::titleLook(bool unreadSinceLastAccess, bool& wasUpdated, bool& hasNewUnreadedMessage,
                                            bool selected, bool windowIsKey) {
    if (unreadSinceLastAccess && !wasUpdated) {
        wasUpdated = true;
        hasNewUnreadedMessage = true;
        return TitleLook::New;
    }
    if (!unreadSinceLastAccess) {
        return TitleLook::Opened;
    }
    return selected && windowIsKey ? TitleLook::Opened : TitleLook::New;
}

void VQX3QIBTabbedConversationRowView::configureWithConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, bool windowIsKey) {
    // Everything a reused tab showed goes first.
    m_conversation = conversation;
    m_p2pMessagingParticipant.reset();
    m_multiParty = false;
    if (!conversation) {
        m_displayName.clear();
        m_messagesCountNumber.clear();
        m_badgeToolTip.clear();
        m_messageBadgeHidden = true;
        m_conversationTitleAtribbutes = openedAttributes();
        return;
    }
    conversation->updateConversationName();
    const int unread = conversation->unreadMessageCount();
    bool wasUpdated = conversation->wasUpdated();
    bool hasNew = conversation->hasNewUnreadedMessage();
    const TitleLook look =
        titleLook(conversation->hasUnreadMessagesSinceLastAccess(), wasUpdated, hasNew, m_selected, windowIsKey);
    conversation->setWasUpdated(wasUpdated);
    conversation->setHasNewUnreadedMessage(hasNew);
    if (look == TitleLook::New) {
        attributesForNewConversation();
    } else {
        attributesForOppenedConversation();
    }
    m_messageBadgeHidden = unread <= 0;
    m_multiParty = conversation->isMultiParty();
    m_badgeToolTip = unreadTooltip(unread);
    // A conversation without a name is a created one.
    const QString name = conversation->messagingConversationName();
    updateConversationTitle(name.isEmpty() ? QString() : name);
    m_messagesCountNumber = conversation->unreadBadgeDescription();
    if (!m_multiParty) {
        m_p2pMessagingParticipant = conversation->p2pMessagingParticipant();
    }
}

bool VQX3QIBTabbedConversationRowView::presenceHidden() const {
    return m_multiParty || !m_p2pMessagingParticipant || !m_p2pMessagingParticipant->hasContact();
}

void VQX3QIBTabbedConversationRowView::rightMouseUp(const QPoint& windowPoint) {
    logRowCall("rightMouseUp:");
    if (auto delegate = m_delegate.lock(); delegate && m_conversation) {
        delegate->didRightClickOnConversation(windowPoint, m_conversation);
    }
}

// --- Painting -----------------------------------------------------------------------

int VQX3QIBTabbedConversationRowDelegate::badgeWidth(const QFontMetrics& metrics, const QString& text) {
    return std::max(20, metrics.horizontalAdvance(text) + 10);
}

VQX3QIBTabbedConversationRowDelegate::Parts
VQX3QIBTabbedConversationRowDelegate::partsForRow(const QRect& row, int badgeWidth, bool hasTypeBadge) {
    Parts parts;
    parts.avatar = QRect(row.left() + 10, row.top() + (row.height() - AvatarSize) / 2, AvatarSize, AvatarSize);
    parts.presence = QRect(parts.avatar.right() - PresenceSize + 2, parts.avatar.bottom() - PresenceSize + 2,
                           PresenceSize, PresenceSize);
    int left = parts.avatar.right() + 9;
    if (hasTypeBadge) {
        parts.typeBadge = QRect(left, row.top() + (row.height() - TypeBadgeSize) / 2, TypeBadgeSize, TypeBadgeSize);
        left = parts.typeBadge.right() + 5;
    }
    int right = row.right() - 8;
    if (badgeWidth > 0) {
        parts.badge = QRect(right - badgeWidth + 1, row.top() + (row.height() - 18) / 2, badgeWidth, 18);
        right = parts.badge.left() - 6;
    }
    parts.name = QRect(QPoint(left, row.top()), QPoint(std::max(left, right), row.bottom()));
    return parts;
}

QSize VQX3QIBTabbedConversationRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), VQX3FontExtension::scaledLength(RowHeight));
}

void VQX3QIBTabbedConversationRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    const VQX3QIBTabbedConversationRowView* tab = rowViewOf(index);
    if (!tab) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(option.rect,
                      tabColor(tab->selected() ? QStringLiteral("VQX3OffWhite") : QStringLiteral("VQX3White")));
    const auto conversation = tab->conversation();
    const QImage typeImage = conversation ? conversation->conversationTypeImage() : QImage();
    QFont badgeFont = option.font;
    badgeFont.setPixelSize(VQX3FontExtension::scaledPixelSize(11));
    const QString count = tab->messageBadgeHidden() ? QString() : tab->messagesCountNumber();
    const Parts parts =
        partsForRow(option.rect, count.isEmpty() ? 0 : badgeWidth(QFontMetrics(badgeFont), count), !typeImage.isNull());
    // The avatar: the group picture for several people, else the other party's.
    const auto participant = tab->p2pMessagingParticipant();
    const QImage avatar = tab->isMultiParty()
                              ? VQX3MessagingConversationPresentation::defaultMultipartyConversationAvatar()
                              : (participant ? participant->avatarImage() : QImage());
    drawCenteredRound(painter, avatar, parts.avatar);
    if (!tab->presenceHidden()) {
        drawCenteredRound(painter, participant->contactPresenceImage(), parts.presence);
    }
    if (!typeImage.isNull()) {
        painter->drawImage(parts.typeBadge,
                           typeImage.scaled(parts.typeBadge.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    const auto attributes = tab->conversationTitleAtribbutes();
    QFont nameFont = option.font;
    nameFont.setPixelSize(VQX3FontExtension::scaledPixelSize(float(attributes.pointSize)));
    nameFont.setBold(attributes.bold);
    painter->setFont(nameFont);
    painter->setPen(tabColor(attributes.colorKey));
    // The name follows the conversation's, truncated at its end.
    const QString name = conversation && !conversation->messagingConversationName().isEmpty()
                             ? conversation->messagingConversationName()
                             : tab->displayName();
    painter->drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(name, Qt::ElideRight, parts.name.width()));
    if (!count.isEmpty()) {
        const QImage ground = VQX3ToolkitImages::imageNamed(attributes.badgeImageName);
        if (!ground.isNull()) {
            painter->drawImage(parts.badge,
                               ground.scaled(parts.badge.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        painter->setFont(badgeFont);
        painter->setPen(tabColor(QStringLiteral("VQX3White")));
        painter->drawText(parts.badge, Qt::AlignCenter, count);
    }
    painter->restore();
}

bool VQX3QIBTabbedConversationRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    const VQX3QIBTabbedConversationRowView* tab = rowViewOf(index);
    if (!event || event->type() != QEvent::ToolTip || !tab) {
        return VQX3RowDelegate::helpEvent(event, view, option, index);
    }
    // Only the unread badge has a tooltip, and only above 99 messages.
    QFont badgeFont = option.font;
    badgeFont.setPixelSize(VQX3FontExtension::scaledPixelSize(11));
    const QString count = tab->messageBadgeHidden() ? QString() : tab->messagesCountNumber();
    const auto conversation = tab->conversation();
    const bool typed = conversation && !conversation->conversationTypeImage().isNull();
    const Parts parts =
        partsForRow(option.rect, count.isEmpty() ? 0 : badgeWidth(QFontMetrics(badgeFont), count), typed);
    if (!count.isEmpty() && parts.badge.contains(event->pos()) && !tab->badgeToolTip().isEmpty()) {
        QToolTip::showText(event->globalPos(), tab->badgeToolTip(), view->viewport(), parts.badge);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}
