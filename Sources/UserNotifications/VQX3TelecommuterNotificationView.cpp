#include "VQX3TelecommuterNotificationView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSString.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTextLayout>

VQX3TelecommuterNotificationView::VQX3TelecommuterNotificationView(std::shared_ptr<VQX3CallsSession> session,
                                                                   QWidget* parent)
    : VQX3UniversalNotificationView(std::move(session), parent) {
    setObjectName(VQX3AutomationTelecommuterNotificationViewIdentifier);
    QLabel* description = descriptionTextField();
    description->setWordWrap(true);
    description->installEventFilter(this);
}

QString VQX3TelecommuterNotificationView::twoLineText(const QString& text, const QFont& font, int width) {
    if (width <= 0 || text.isEmpty()) {
        return text;
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (!second.isValid()) {
        layout.endLayout();
        return text;
    }
    second.setLineWidth(width);
    const int secondStart = second.textStart();
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more) {
        return text;
    }
    // The first line keeps its own break; the rest goes on the second line, cut short.
    const QString head = text.left(secondStart);
    const QString tail = QFontMetrics(font).elidedText(text.mid(secondStart), Qt::ElideRight, width);
    return head.endsWith(QLatin1Char(' ')) ? head.chopped(1) + QLatin1Char('\n') + tail
                                           : head + QLatin1Char('\n') + tail;
}

bool VQX3TelecommuterNotificationView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == descriptionTextField() && event->type() == QEvent::Resize) {
        showSentence();
    }
    return VQX3UniversalNotificationView::eventFilter(watched, event);
}

void VQX3TelecommuterNotificationView::showSentence() {
    QLabel* description = descriptionTextField();
    // Laid out only once the label has its width on screen; until then it holds the
    // whole sentence.
    const QString shown = description->isVisible()
                              ? twoLineText(m_sentence, description->font(), description->contentsRect().width())
                              : m_sentence;
    if (description->text() != shown) {
        description->setText(shown);
    }
}

void VQX3TelecommuterNotificationView::configureWithUserNotification(const VQX3UserNotificationPtr& notification) {
    VQX3AbstractNotificationView::configureWithUserNotification(notification);
    const QString label =
        notification ? notification->userInfo().value(QStringLiteral("itemLabel")).toString() : QString();
    // A long label is shortened so that the sentence around it stays readable.
    const QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize"));
    QLabel* description = descriptionTextField();
    description->setMaximumHeight(2 * description->fontMetrics().lineSpacing() + 2);
    m_sentence =
        VQX3LocalizedString("VQXNotificationTC.msg.tcModeEnabled", "Your other phone (%@) will be used for calls.")
            .replace(QStringLiteral("%@"), VQX3NSString::ellipsizeIfNeeded(label, font, 128));
    showSentence();
    setImageNamed(QStringLiteral("tc-mode-notification-blue"));
}
