/*
 * Builds a small notification panel with a title, a body text, two action buttons and a close
 * button, and runs the handlers that came with the notification. The constructor creates the
 * widgets and wires the clicks; configureWithUserNotification() then fills in texts and handlers
 * from the payload map. Every click ends in run(), which calls the handler chosen by the button
 * and then the discard handler set from outside. A click before configuration therefore only
 * discards.
 */
#include "VQX3PresenceACLRequestNotificationView.h"

#include "VQX3PresenceManager.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3FontExtension.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A missing entry or one of another type gives an empty function, which run() skips, so a payload
// need not carry every handler.
std::function<void()> handlerOf(const QVariant& value) {
    if (!value.canConvert<VQX3PresenceNotificationHandler>()) {
        return {};
    }
    return value.value<VQX3PresenceNotificationHandler>().block;
}

} // namespace

VQX3PresenceACLRequestNotificationView::VQX3PresenceACLRequestNotificationView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VQX3PresenceACLRequestNotificationView"));
    // A plain QWidget subclass needs this attribute to paint a background set by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    const QColor blueGray = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, white);
    palette.setColor(QPalette::WindowText, blueGray);
    setPalette(palette);
    // The Window colour set in the palette is painted only with this switched on.
    setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 10, 12);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("notificationTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                    QStringLiteral("VQX3DefaultFontSize")));
    m_title->setText(VQX3LocalizedString("VQX3PresenceACLRequestNotificationView.presenceACLRequestNotificationTitle",
                                         "Pending Follow Request"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("notificationText"));
    // By default QLabel guesses the format from the content, so a display name containing tags
    // could be rendered as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                   QStringLiteral("VQX3DefaultMediumFontSize")));
    // A wrapping label can shrink to a very narrow column; the minimum keeps the body readable
    // beside the buttons.
    m_text->setMinimumWidth(220);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    texts->addStretch();
    // Stretch 1 gives spare width to the texts, while the button column keeps its own size.
    layout->addLayout(texts, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    m_buttonUp = new QPushButton(this);
    m_buttonUp->setObjectName(QStringLiteral("buttonUp"));
    m_buttonDown = new QPushButton(this);
    m_buttonDown->setObjectName(QStringLiteral("buttonDown"));
    m_dismiss = new QPushButton(QStringLiteral("\u00d7"), this);
    m_dismiss->setObjectName(QStringLiteral("dismissButton"));
    // The visible label is only a multiplication sign, which tells a screen reader nothing.
    m_dismiss->setAccessibleName(VQX3LocalizedString("VQX3Common.close", "Close"));
    m_dismiss->setFlat(true);
    m_dismiss->setFixedSize(20, 20);
    buttons->addWidget(m_dismiss, 0, Qt::AlignRight);
    buttons->addWidget(m_buttonUp);
    buttons->addWidget(m_buttonDown);
    buttons->addStretch();
    layout->addLayout(buttons);

    // The view is the context object of these connections, so they end with it and the captured
    // pointer is not used afterwards.
    connect(m_buttonUp, &QPushButton::clicked, this, [this] { didClickUpButton(); });
    connect(m_buttonDown, &QPushButton::clicked, this, [this] { didClickDownButton(); });
    connect(m_dismiss, &QPushButton::clicked, this, [this] { didClickDismissButton(); });
}

// Replaces all three handlers and both button texts on each accepted call, so nothing from an
// earlier notification remains. Absent keys turn into empty maps, texts and handlers. Another type
// returns before anything is touched.
void VQX3PresenceACLRequestNotificationView::configureWithUserNotification(int type, const QVariantMap& userInfo) {
    if (type != VQX3PresenceManager::FollowerRequestNotificationType) {
        return;
    }
    const QVariantMap up = userInfo.value(QStringLiteral("buttonUp")).toMap();
    const QVariantMap down = userInfo.value(QStringLiteral("buttonDown")).toMap();
    m_handlerDismiss = handlerOf(userInfo.value(QStringLiteral("onDismiss")));
    m_handlerUp = handlerOf(up.value(QStringLiteral("handler")));
    m_handlerDown = handlerOf(down.value(QStringLiteral("handler")));
    m_buttonUp->setText(up.value(QStringLiteral("text")).toString());
    m_buttonUp->setAccessibleName(m_buttonUp->text());
    m_buttonDown->setText(down.value(QStringLiteral("text")).toString());
    m_buttonDown->setAccessibleName(m_buttonDown->text());
    setupNotificationWithText(userInfo.value(QStringLiteral("text")).toString());
}

void VQX3PresenceACLRequestNotificationView::setupNotificationWithText(const QString& text) {
    m_text->setText(text);
    // Joins title and body on two lines, so assistive technology can read the whole notification
    // from the view itself.
    setAccessibleName(m_title->text() + QLatin1Char('\n') + text);
}

void VQX3PresenceACLRequestNotificationView::didClickUpButton() { run(m_handlerUp); }

void VQX3PresenceACLRequestNotificationView::didClickDownButton() { run(m_handlerDown); }

void VQX3PresenceACLRequestNotificationView::didClickDismissButton() { run(m_handlerDismiss); }

// The handler runs before the discard, so its work starts while the notification is still up. The
// discard follows even when the handler is empty.
void VQX3PresenceACLRequestNotificationView::run(const std::function<void()>& handler) {
    if (handler) {
        handler();
    }
    if (m_discard) {
        m_discard();
    }
}
