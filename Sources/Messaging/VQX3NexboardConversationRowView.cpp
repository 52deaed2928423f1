#include "VQX3NexboardConversationRowView.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingConversationPresentation.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3UnreadBadge.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr unsigned kCloudProvider = 1;

QLabel* rowLabel(QWidget* parent, const QString& identifier) {
    auto* label = new QLabel(parent);
    label->setObjectName(identifier);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A row text that is cut at the tail when the row is too narrow for it.
QLabel* elidedRowLabel(QWidget* parent, const QString& identifier) {
    auto* label = new VQX3ElidedLabel(parent);
    label->setObjectName(identifier);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setTextColor(QLabel* label, const QString& key) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(key));
    label->setPalette(palette);
}

// The system font at the theme's size (one point a pixel), the default size without one.
QFont themeSizedFont(const QString& sizeKey, int fallback) {
    QFont font;
    const float size = VQX3FontExtension::fontSizeForKeyPath(sizeKey);
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(size > 0 ? size : float(fallback)));
    return font;
}

QFont rowFont(bool bold) {
    QFont font = themeSizedFont(QStringLiteral("VQX3DefaultFontSize"), 13);
    font.setBold(bold);
    return font;
}

// The image clipped to a circle of the size, or nothing for no image.
QPixmap roundPixmap(const QImage& image, int size) {
    if (image.isNull()) {
        return QPixmap();
    }
    QPixmap round(size, size);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(0, 0, size, size);
    painter.setClipPath(clip);
    painter.drawImage(QRect(0, 0, size, size),
                      image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return round;
}
} // namespace

VQX3NexboardConversationRowView::VQX3NexboardConversationRowView(QWidget* parent) : QPushButton(parent) {
    setObjectName(VQX3AutomationNexboardConversationRowViewIdentifier);
    setFlat(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(42);
    setAttribute(Qt::WA_Hover);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(10, 4, 10, 4);
    line->setSpacing(8);
    auto* avatarBox = new QWidget(this);
    avatarBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatarBox->setFixedSize(AvatarSize + 4, AvatarSize + 4);
    m_avatar = rowLabel(avatarBox, AvatarIdentifier);
    m_avatar->setGeometry(0, 0, AvatarSize, AvatarSize);
    m_presence = rowLabel(avatarBox, PresenceIdentifier);
    m_presence->setGeometry(AvatarSize - 8, AvatarSize - 8, 12, 12);
    line->addWidget(avatarBox);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    m_type = rowLabel(this, TypeIdentifier);
    m_title = elidedRowLabel(this, TitleIdentifier);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(m_type);
    top->addWidget(m_title, 1);
    m_attachments = rowLabel(this, AttachmentIdentifier);
    m_attachments->setPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("qib-thumbnail-l-generic"))
                                                    .scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    top->addWidget(m_attachments);
    m_date = rowLabel(this, DateIdentifier);
    m_date->setFont(themeSizedFont(QStringLiteral("VQX3FontSize10"), 10));
    m_date->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setTextColor(m_date, QStringLiteral("VQX3MidGray"));
    top->addWidget(m_date);
    texts->addLayout(top);
    auto* bottom = new QHBoxLayout;
    // The preview ends a little before the unread badge.
    bottom->setSpacing(6);
    m_lastMessage = elidedRowLabel(this, LastMessageIdentifier);
    m_lastMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottom->addWidget(m_lastMessage, 1);
    m_badgeView = new QLabel(this);
    m_badgeView->setObjectName(BadgeIdentifier);
    m_badgeView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badgeView->setFixedSize(26, 16);
    m_badgeLabel = rowLabel(m_badgeView, VQX3AutomationNexboardConversationBadgeLabelIdentifier);
    m_badgeLabel->setGeometry(0, 0, 26, 16);
    m_badgeLabel->setAlignment(Qt::AlignCenter);
    m_badgeLabel->setScaledContents(false);
    m_badgeLabel->setFont(themeSizedFont(QStringLiteral("VQX3FontSize10"), 10));
    setTextColor(m_badgeLabel, QStringLiteral("VQX3White"));
    bottom->addWidget(m_badgeView);
    texts->addLayout(bottom);
    line->addLayout(texts, 1);
    outer->addLayout(line);
    m_separator = new QWidget(this);
    m_separator->setObjectName(SeparatorIdentifier);
    m_separator->setFixedHeight(1);
    m_separator->setAutoFillBackground(true);
    QPalette separator = m_separator->palette();
    separator.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_separator->setPalette(separator);
    outer->addWidget(m_separator);
}

QString VQX3NexboardConversationRowView::badgeImageName(bool unreadSinceLastAccess) {
    const QString name = unreadSinceLastAccess ? QStringLiteral("qib-badge-r") : QStringLiteral("qib-badge-g");
    VQX3Log::info("[%@] QIB badge changed, numberValue: %@",
                  QStringLiteral("VQX3NexboardConversationBadgeImageValueTransformer"),
                  QString::number(int(unreadSinceLastAccess)));
    return name;
}

QString VQX3NexboardConversationRowView::titleColorKey(unsigned providerType, bool unreadSinceLastAccess) {
    if (providerType == kCloudProvider) {
        return QStringLiteral("VQX3BlueGray");
    }
    return unreadSinceLastAccess ? QStringLiteral("VQX3PresenceRed") : QStringLiteral("VQX3BlueGray");
}

QString VQX3NexboardConversationRowView::lastMessageColorKey(unsigned providerType, bool unreadSinceLastAccess) {
    if (providerType == kCloudProvider) {
        return QStringLiteral("VQX3MidGray");
    }
    return unreadSinceLastAccess ? QStringLiteral("VQX3ConversationHistoryLastMessageTextColor")
                                 : QStringLiteral("VQX3MidGray");
}

bool VQX3NexboardConversationRowView::boldForUnread(unsigned providerType, bool unreadSinceLastAccess) {
    return providerType == kCloudProvider && unreadSinceLastAccess;
}

void VQX3NexboardConversationRowView::configureWithConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, qsizetype row, bool hideSeparator) {
    m_row = row;
    m_conversation = conversation;
    m_separator->setVisible(!hideSeparator);
    refresh();
}

void VQX3NexboardConversationRowView::refresh() {
    const auto conversation = m_conversation;
    m_p2pMessagingParticipant.reset();
    m_avatar->clear();
    m_presence->clear();
    m_presence->hide();
    if (!conversation) {
        m_title->clear();
        m_lastMessage->clear();
        m_date->clear();
        m_badgeView->hide();
        m_attachments->hide();
        m_type->clear();
        setAccessibleName(QString());
        return;
    }
    const QString name = conversation->messagingConversationName();
    m_title->setText(name);
    setToolTip(conversation->conversationNameTooltip());
    m_lastMessage->setText(conversation->lastMessageString());
    const unsigned provider = conversation->providerType();
    const bool unread = conversation->hasUnreadMessagesSinceLastAccess();
    setTextColor(m_title, titleColorKey(provider, unread));
    setTextColor(m_lastMessage, lastMessageColorKey(provider, unread));
    m_title->setFont(rowFont(boldForUnread(provider, unread)));
    m_lastMessage->setFont(rowFont(boldForUnread(provider, unread)));
    const int count = conversation->unreadMessageCount();
    m_badgeView->setVisible(!badgeHidden(count));
    m_badgeLabel->setText(VQX3UnreadBadge::badgeText(count));
    // The badge's picture: red while there is news since the last look, grey after.
    const QString badgeName = badgeImageName(unread);
    m_badgeView->setProperty("badgeImage", badgeName);
    QImage badgeImage = VQX3ToolkitImages::imageNamed(badgeName);
    if (badgeImage.isNull()) {
        badgeImage = QImage(m_badgeView->size(), QImage::Format_ARGB32_Premultiplied);
        badgeImage.fill(VQX3ColorExtension::colorForKeyPath(unread ? QStringLiteral("VQX3PresenceRed")
                                                                   : QStringLiteral("VQX3MidGray")));
    }
    m_badgeView->setPixmap(
        QPixmap::fromImage(badgeImage.scaled(m_badgeView->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_badgeLabel->raise();
    m_attachments->setVisible(conversation->hasAttachments());
    m_date->setText(conversation->formatedLatestEntryTimeStampString());
    m_date->setFixedWidth(m_date->sizeHint().width());
    m_type->setPixmap(QPixmap::fromImage(conversation->conversationTypeImage()));
    QString spoken = name;
    if (count > 0) {
        spoken += QStringLiteral(", ") + VQX3LocalizedString("VQX3NexboardConversationUnread", "%@ unread")
                                             .replace(QStringLiteral("%@"), VQX3UnreadBadge::badgeText(count));
    }
    setAccessibleName(spoken);
    setAccessibleDescription(m_lastMessage->text() + QStringLiteral(", ") + m_date->text());
    if (conversation->isMultiParty()) {
        m_avatar->setPixmap(
            roundPixmap(VQX3MessagingConversationPresentation::defaultMultipartyConversationAvatar(), AvatarSize));
        return;
    }
    m_p2pMessagingParticipant = conversation->p2pMessagingParticipant();
    if (!m_p2pMessagingParticipant) {
        return;
    }
    m_avatar->setPixmap(roundPixmap(m_p2pMessagingParticipant->avatarImage(), AvatarSize));
    if (m_p2pMessagingParticipant->hasContact()) {
        m_presence->setPixmap(roundPixmap(m_p2pMessagingParticipant->contactPresenceImage(), 12));
        m_presence->show();
    }
}

void VQX3NexboardConversationRowView::paintEvent(QPaintEvent*) {
    // A flat row: the light background while the pointer is over it or it has the focus.
    QPainter painter(this);
    if (underMouse() || hasFocus() || isDown()) {
        painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3OffWhite")));
    }
}
