#include "VQX3ConferenceChatToolbarView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

VQX3ConferenceChatToolbarView::VQX3ConferenceChatToolbarView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationConferenceChatToolbarViewIdentifier);
    setFixedHeight(ToolbarHeight);
    setupViews();
    setupLayout();
    setChatVisible(true);
    hideBadge(true);
}

void VQX3ConferenceChatToolbarView::setupViews() {
    m_topSeparator = new VQX3LineView(this);
    m_topSeparator->setBackgroundColorKey(QStringLiteral("VQX3DarkGray"));

    m_chatButton = new QPushButton(VQX3LocalizedString("VQX3ConferenceChat.chatButtonLabel", "Chat"), this);
    m_chatButton->setObjectName(VQX3AutomationConferenceChatToggleButtonIdentifier);
    m_chatButton->setAccessibleName(m_chatButton->text());
    m_chatButton->setFlat(true);
    m_chatButton->setIcon(QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("cs_chat_normal")))));
    m_chatButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    QPalette text = m_chatButton->palette();
    text.setColor(QPalette::ButtonText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    m_chatButton->setPalette(text);
    connect(m_chatButton, &QPushButton::clicked, this, [this] {
        if (m_toggleHandler) {
            m_toggleHandler();
        }
    });

    m_badgeImageView = new QLabel(this);
    m_badgeImageView->setObjectName(VQX3AutomationConferenceChatBadgeIdentifier);
    const QImage badge = VQX3ToolkitImages::imageNamed(QStringLiteral("qib-badge-r"));
    m_badgeImageView->setPixmap(QPixmap::fromImage(badge));
    m_badgeImageView->setFixedSize(badge.isNull() ? QSize(24, 16) : badge.size());

    m_badgeCounterLabel = new QLabel(QString(QLatin1String("")), this);
    m_badgeCounterLabel->setAlignment(Qt::AlignCenter);
    m_badgeCounterLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                QStringLiteral("VQX3ConferenceChatBadgeFontSize"));
    if (font.pointSizeF() > 0) {
        font.setPointSize(int(font.pointSizeF())); // the theme's size read as a whole number
    }
    m_badgeCounterLabel->setFont(font);
    QPalette white = m_badgeCounterLabel->palette();
    white.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_badgeCounterLabel->setPalette(white);
}

void VQX3ConferenceChatToolbarView::setupLayout() {
    // Laid out in resizeEvent: the separator along the top, the button 5 in from the
    // left and the badge 5 in from the right, both 5 under the separator.
    m_chatButton->adjustSize();
    m_chatButton->setFixedHeight(ChatButtonHeight);
}

void VQX3ConferenceChatToolbarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_topSeparator->setGeometry(0, 0, width(), 1);
    m_chatButton->move(ButtonsMargin, 1 + ButtonsMargin);
    const QSize badge = m_badgeImageView->size();
    const int badgeTop = 1 + ButtonsMargin + (ChatButtonHeight - badge.height()) / 2;
    m_badgeImageView->move(width() - ButtonsMargin - badge.width(), badgeTop);
    // The number sits on the badge, a point right and three down of its centre.
    QRect number(QPoint(0, 0), badge);
    number.moveCenter(m_badgeImageView->geometry().center() + QPoint(1, 3));
    m_badgeCounterLabel->setGeometry(number);
    m_badgeCounterLabel->raise();
}

void VQX3ConferenceChatToolbarView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
}

void VQX3ConferenceChatToolbarView::hideBadge(bool hidden) {
    VQX3Log::info("[%@] Hide badge, hide: %hhd", QStringLiteral("VQX3ConferenceChatToolbarView"), hidden);
    m_badgeImageView->setVisible(!hidden);
    m_badgeCounterLabel->setVisible(!hidden);
}

bool VQX3ConferenceChatToolbarView::isBadgeHidden() const { return m_badgeImageView->isHidden(); }

void VQX3ConferenceChatToolbarView::setChatVisible(bool visible) {
    m_chatButton->setAccessibleDescription(
        visible ? VQX3LocalizedString("VQX3ConferenceChat.shown.accessibility", "Shown")
                : VQX3LocalizedString("VQX3ConferenceChat.hidden.accessibility", "Hidden"));
}

void VQX3ConferenceChatToolbarView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only on the bar itself, not on its controls.
    if (childAt(event->position().toPoint()) == nullptr) {
        if (m_toggleHandler) {
            m_toggleHandler();
        }
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
