#include "VQX3LibrarySharingNotSupportedView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
QLabel* messageLabel(const QString& markup, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(markup);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(300, 34);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QString plainText(const QString& format, const QString& name) {
    return QString(format).replace(QStringLiteral("%@"), name);
}
} // namespace

QString VQX3LibrarySharingNotSupportedView::messageMarkup(const QString& format, const QString& name) {
    const QString text = plainText(format, name);
    const qsizetype at = name.isEmpty() ? -1 : text.indexOf(name);
    auto escaped = [](const QString& part) {
        return part.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    if (at < 0) {
        return escaped(text);
    }
    return escaped(text.left(at)) + QStringLiteral("<b>") + escaped(name) + QStringLiteral("</b>") +
           escaped(text.mid(at + name.size()));
}

VQX3LibrarySharingNotSupportedView::VQX3LibrarySharingNotSupportedView(const QString& presenterName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(VQX3AutomationLibrarySharingNotSupportedViewTextOverlayViewIdentifier);
    m_presenterName = presenterName.isEmpty()
                          ? VQX3LocalizedString("VQX3LibrarySharingCurrentPresenter", "Current Presenter")
                          : presenterName;
    const QString first = VQX3LocalizedString("VQX3LibrarySharingMessageText1",
                                              "%@ is sharing a library document\nthat can't be viewed in your "
                                              "version of the app.");
    const QString second = VQX3LocalizedString(
        "VQX3LibrarySharingMessage", "You could ask %@ to use one \nof the other sharing options so that you can "
                                     "view it too.");
    m_emblem = new QLabel(this);
    m_emblem->setObjectName(VQX3AutomationLibrarySharingNotSupportedViewExclamationMarkViewIdentifier);
    m_emblem->setPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("alert-error-emblem"))));
    m_firstLine = messageLabel(messageMarkup(first, m_presenterName), this);
    m_firstLine->setObjectName(VQX3AutomationLibrarySharingNotSupportedViewMessageFirstLineIdentifier);
    m_firstLine->setAccessibleName(plainText(first, m_presenterName));
    m_secondLine = messageLabel(messageMarkup(second, m_presenterName), this);
    m_secondLine->setObjectName(VQX3AutomationLibrarySharingNotSupportedViewMessageSecondLineIdentifier);
    m_secondLine->setAccessibleName(plainText(second, m_presenterName));

    // The second line in the middle; the first 6 points above it, the emblem 20 above that.
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_emblem, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(m_firstLine, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(m_secondLine, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addSpacing(m_emblem->sizeHint().height() + 20 + m_firstLine->sizeHint().height() + 6);
}

void VQX3LibrarySharingNotSupportedView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.082f, 0.102f, 0.125f));
}
