#include "VQX3AbstractNotificationView.h"

#include "VQX3NotificationImages.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QLabel>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPushButton>

VQX3AbstractNotificationView::VQX3AbstractNotificationView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCardColors(QStringLiteral("VQX3White"), QStringLiteral("VQX3White"));
}

void VQX3AbstractNotificationView::configureWithUserNotification(const VQX3UserNotificationPtr& notification) {
    m_userNotification = notification;
}

void VQX3AbstractNotificationView::closeAction() {
    if (m_delegate && m_userNotification) {
        m_delegate->discardUserNotification(m_userNotification);
    }
}

void VQX3AbstractNotificationView::setCardColors(const QString& borderKey, const QString& backgroundKey) {
    m_border = VQX3ColorExtension::colorForKeyPath(borderKey);
    m_background = VQX3ColorExtension::colorForKeyPath(backgroundKey);
    update();
}

void VQX3AbstractNotificationView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_borderWidth > 0) {
        painter.setPen(QPen(m_border, m_borderWidth));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(m_background);
    // A card with a small gap below it, so that stacked rows stand apart.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5), m_cornerRadius, m_cornerRadius);
}

QLabel* VQX3AbstractNotificationView::makeTextLabel(const QString& objectName, const QString& colorKey) {
    auto* label = new QLabel(this);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(colorKey));
    label->setPalette(palette);
    return label;
}

QPushButton* VQX3AbstractNotificationView::makeButton(const QString& objectName, const QString& title,
                                                      const QString& accessibleName) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                   QStringLiteral("VQX3DefaultButtonFontSize")));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

namespace {

// Swaps a button's picture for its hover form while the pointer is over it.
class ButtonImages : public QObject {
public:
    explicit ButtonImages(QPushButton* button) : QObject(button), m_button(button) { button->installEventFilter(this); }
    void setImages(const QString& normalName, const QString& hoverName) {
        m_normal = QIcon(VQX3NotificationImages::imageNamed(normalName, IconSide));
        m_hover = QIcon(VQX3NotificationImages::imageNamed(hoverName, IconSide));
        m_button->setIcon(m_button->underMouse() ? m_hover : m_normal);
        m_button->setIconSize(QSize(IconSide, IconSide));
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Enter) {
            m_button->setIcon(m_hover);
        } else if (event->type() == QEvent::Leave) {
            m_button->setIcon(m_normal);
        }
        return false;
    }
    static constexpr int IconSide = 18;

private:
    QPushButton* m_button;
    QIcon m_normal;
    QIcon m_hover;
};

} // namespace

void VQX3AbstractNotificationView::setButtonImages(QPushButton* button, const QString& normalName,
                                                   const QString& hoverName) {
    auto* images = button->findChild<ButtonImages*>(QString(), Qt::FindDirectChildrenOnly);
    if (!images) {
        images = new ButtonImages(button);
    }
    images->setImages(normalName, hoverName);
    button->setProperty("normalImageName", normalName);
}

QPushButton* VQX3AbstractNotificationView::makeCloseButton() {
    return makeCloseButton([this] { closeAction(); });
}

QPushButton* VQX3AbstractNotificationView::makeCloseButton(std::function<void()> action) {
    auto* button = makeButton(VQX3AutomationNotificationCloseButtonIdentifier, QStringLiteral("\u00D7"),
                              VQX3LocalizedString("VQX3NotificationView.close", "Close"));
    button->setFlat(true);
    button->setFixedSize(20, 20);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}
