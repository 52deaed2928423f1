#include "VQX3PresenceACLRequestNotificationView.h"

#include "VQX3NotificationImages.h"

#include "Sources/Contacts/Presence/VQX3PresenceManager.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

VQX3PresenceACLRequestNotificationView::VQX3PresenceACLRequestNotificationView(QWidget* parent)
    : VQX3AbstractNotificationView(parent) {
    setObjectName(VQX3AutomationPresenceACLRequestNotificationViewIdentifier);
    // White card, white border colour, no border line.
    setCardColors(QStringLiteral("VQX3White"), QStringLiteral("VQX3White"));
    setBorderWidth(0);
    auto* image = new QLabel(this);
    image->setPixmap(VQX3NotificationImages::imageNamed(QStringLiteral("presence-request"), 32));
    image->setFixedSize(32, 32);
    m_text = makeTextLabel(VQX3AutomationPresenceRequestTextIdentifier, QStringLiteral("VQX3BlueGray"));
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_up = makeButton(VQX3AutomationPresenceRequestUpButtonIdentifier, QString(), QString());
    m_down = makeButton(VQX3AutomationPresenceRequestDownButtonIdentifier, QString(), QString());
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(image, 0, Qt::AlignTop);
    top->addWidget(m_text, 1);
    auto* close = makeCloseButton();
    // Closing the toast without a button is its own answer ("onDismiss").
    disconnect(close, &QPushButton::clicked, this, nullptr);
    connect(close, &QPushButton::clicked, this, [this] { run(QStringLiteral("onDismiss"), QString()); });
    top->addWidget(close, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_down);
    buttons->addWidget(m_up);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 12);
    layout->addLayout(top);
    layout->addLayout(buttons);
    connect(m_up, &QPushButton::clicked, this, [this] { run(QStringLiteral("buttonUp"), QStringLiteral("handler")); });
    connect(m_down, &QPushButton::clicked, this,
            [this] { run(QStringLiteral("buttonDown"), QStringLiteral("handler")); });
}

void VQX3PresenceACLRequestNotificationView::configureWithUserNotification(
    const VQX3UserNotificationPtr& notification) {
    VQX3AbstractNotificationView::configureWithUserNotification(notification);
    const QVariantMap info = notification ? notification->userInfo() : QVariantMap();
    setupNotificationWithText(info.value(QStringLiteral("text")).toString());
    for (auto [button, key] :
         {std::pair{m_up, QStringLiteral("buttonUp")}, std::pair{m_down, QStringLiteral("buttonDown")}}) {
        const QString title = info.value(key).toMap().value(QStringLiteral("text")).toString();
        button->setText(title);
        button->setAccessibleName(title);
        button->setVisible(!title.isEmpty());
    }
}

void VQX3PresenceACLRequestNotificationView::setupNotificationWithText(const QString& text) {
    // The title line, then the body; the body holds a remote name, so both go in as text.
    const auto span = [](const QFont& font, const QString& text) {
        const QString size = font.pointSizeF() > 0  ? QStringLiteral(" font-size:%1pt;").arg(font.pointSizeF())
                             : font.pixelSize() > 0 ? QStringLiteral(" font-size:%1px;").arg(font.pixelSize())
                                                    : QString();
        return QStringLiteral("<span style=\"font-family:'%1';%2 font-weight:%3;\">%4</span>")
            .arg(font.family().toHtmlEscaped(), size)
            .arg(font.bold() ? 700 : 400)
            .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
    };
    const QString title = VQX3LocalizedString(
        "VQX3PresenceACLRequestNotificationView.presenceACLRequestNotificationTitle", "Pending Follow Request");
    QFont bold = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                QStringLiteral("VQX3DefaultFontSize"));
    bold.setBold(true);
    const QFont body = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setText(span(bold, title) + QStringLiteral("<br/>") + span(body, text));
    m_text->setAccessibleName(title + QLatin1Char('\n') + text);
}

void VQX3PresenceACLRequestNotificationView::run(const QString& key, const QString& handlerKey) {
    auto notification = userNotification();
    if (!notification) {
        return;
    }
    const QVariant value = notification->userInfo().value(key);
    const auto handler =
        (handlerKey.isEmpty() ? value : value.toMap().value(handlerKey)).value<VQX3PresenceNotificationHandler>();
    // The toast's action first, then the toast goes (when the action left it standing).
    const QPointer<VQX3PresenceACLRequestNotificationView> guard(this);
    handler();
    if (guard) {
        closeAction();
    }
}
