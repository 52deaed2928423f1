#include "VQX3PresenceTableCellView.h"

#include "Sources/Contacts/Presence/VQX3Presence.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

VQX3PresenceTableCellView::VQX3PresenceTableCellView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationPresenceTableCellViewIdentifier);
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setObjectName(VQX3AutomationPresenceTableCellViewPresenceIconImageIdentifier);
    m_icon->setFixedSize(14, 14);
    m_title = new QLabel(this);
    m_title->setObjectName(VQX3AutomationPresenceTableCellViewPresenceTitleTextFieldIdentifier);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_title->setPalette(palette);
    m_active = new QLabel(this);
    m_active->setObjectName(VQX3AutomationPresenceTableCellViewActivePresenceImageIdentifier);
    m_active->setTextFormat(Qt::PlainText);
    m_active->setText(QStringLiteral("\u2713"));
    m_active->setPalette(palette);
    m_active->setAccessibleName(QStringLiteral("Current presence"));
    m_active->hide();
    layout->addWidget(m_icon);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_active);
    m_highlight = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ContactListRowBackgroundColor"));
}

VQX3PresenceTableCellView::~VQX3PresenceTableCellView() = default;

void VQX3PresenceTableCellView::setPresenceTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title);
}

void VQX3PresenceTableCellView::setPresenceIcon(const QImage& image) {
    m_icon->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void VQX3PresenceTableCellView::setActivePresenceImageVisible(bool visible) { m_active->setVisible(visible); }

void VQX3PresenceTableCellView::setHighlightedColor(const QColor& color) {
    m_highlight = color;
    update();
}

void VQX3PresenceTableCellView::setPresenceState(KXPresenceState state) {
    setPresenceTitle(VQX3Presence::presenceTitleForState(state));
    setPresenceIcon(VQX3Presence::imageForPresenceState(state));
}

void VQX3PresenceTableCellView::bindToContact(const VQX3ContactPtr& contact) {
    m_contact = contact;
    m_presenceObserver.reset();
    if (!contact) {
        return;
    }
    setPresenceState(contact->presenceState());
    m_presenceObserver = NotificationCenter::defaultCenter().addObserver(
        VQX3Contact::PresenceLoadedNotification,
        [this](const Notification& notification) {
            auto contact = m_contact.lock();
            if (contact && notification.object.value<VQX3ContactPtr>() == contact) {
                setPresenceState(contact->presenceState());
            }
        },
        this);
}

void VQX3PresenceTableCellView::enterEvent(QEnterEvent* event) {
    setHighlightedColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    QWidget::enterEvent(event);
}

void VQX3PresenceTableCellView::leaveEvent(QEvent* event) {
    setHighlightedColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ContactListRowBackgroundColor")));
    QWidget::leaveEvent(event);
}

void VQX3PresenceTableCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_highlight);
}
