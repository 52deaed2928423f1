#include "VQX3ConferenceDialogWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/MainWindow/VQX3DialingBar.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using VQX3ColorExtension::colorForKeyPath;

VQX3ConferenceDialogWindow::VQX3ConferenceDialogWindow(QWidget* conferenceWindow, int height, const QString& objectName,
                                                       double backgroundAlpha, bool hasShadow)
    : QDialog(conferenceWindow, Qt::Dialog | Qt::FramelessWindowHint), m_backgroundAlpha(backgroundAlpha),
      m_margin(hasShadow ? ShadowMargin : 0) {
    setObjectName(objectName);
    if (backgroundAlpha < 1.0 || hasShadow) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setModal(false);
    setFixedSize(DialogWidth + 2 * m_margin, height + 2 * m_margin);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(m_margin, m_margin + 18, m_margin, m_margin);
    m_column->setSpacing(5);
}

QPoint VQX3ConferenceDialogWindow::centredOrigin(const QRect& frame, const QSize& size) {
    return QPoint(frame.x() + frame.width() / 2 - size.width() / 2, frame.y() + frame.height() / 2 - size.height() / 2);
}

void VQX3ConferenceDialogWindow::showCentred() {
    if (QWidget* owner = parentWidget()) {
        owner->raise();
        move(centredOrigin(owner->frameGeometry(), contentRect().size()) - QPoint(m_margin, m_margin));
    }
    show();
    raise();
    activateWindow();
}

QLabel* VQX3ConferenceDialogWindow::makeTitle(const QString& text, const char* fontSizeKey, const QString& name) {
    m_titleLabel = new QLabel(text, this);
    m_titleLabel->setObjectName(name);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_titleLabel->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QString::fromLatin1(fontSizeKey)));
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, colorForKeyPath(QStringLiteral("VQX3White")));
    m_titleLabel->setPalette(palette);
    return m_titleLabel;
}

QWidget* VQX3ConferenceDialogWindow::makeInputView(QWidget* field, QToolButton** clearButton,
                                                   const QString& clearName) {
    auto* input = new VQX3DialPadInputView(this);
    input->setFixedHeight(30);
    auto* row = static_cast<QHBoxLayout*>(input->layout());
    field->setParent(input);
    row->addWidget(field, 1);
    auto* clear = new QToolButton(input);
    clear->setObjectName(clearName);
    const QString title = VQX3LocalizedString("VQX3ConferenceDialogWindow.clear", "Clear");
    clear->setText(QStringLiteral("\u2715"));
    clear->setAccessibleName(title);
    clear->setToolTip(title);
    clear->setAutoRaise(true);
    clear->hide();
    row->addWidget(clear);
    *clearButton = clear;
    return input;
}

VQX3HoverButton* VQX3ConferenceDialogWindow::makeButton(const QString& title, const QString& name) {
    auto* button = new VQX3HoverButton(this);
    button->setObjectName(name);
    button->setButtonTitle(title);
    button->setNormalTitleColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    button->setHoverTitleColor(colorForKeyPath(QStringLiteral("VQX3White")));
    button->setDisabledTitleColor(colorForKeyPath(QStringLiteral("VQX3MidGray")));
    button->setFixedHeight(30);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void VQX3ConferenceDialogWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect content = contentRect();
    if (m_margin > 0) {
        // A soft shadow, darkest at the content's edge and a little lower than it.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int step = m_margin; step > 0; --step) {
            const double strength = double(m_margin - step + 1) / m_margin;
            painter.setBrush(QColor(0, 0, 0, int(14 * strength)));
            painter.drawRoundedRect(QRectF(content.adjusted(-step, -step + 2, step, step)).intersected(QRectF(rect())),
                                    step, step);
        }
    }
    QColor fill = colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    fill.setAlphaF(float(m_backgroundAlpha));
    painter.fillRect(content, fill);
    QDialog::paintEvent(event);
}
