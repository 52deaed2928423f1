#include "VQX3ConferenceDialogWindow.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using VQX3ColorExtension::colorForKeyPath;

VQX3ConferenceDialogWindow::VQX3ConferenceDialogWindow(QWidget* conferenceWindow, int height, const QString& objectName)
    : QDialog(conferenceWindow, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(objectName);
    setModal(false);
    setFixedSize(DialogWidth, height);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 18, 0, 0);
    m_column->setSpacing(5);
}

QPoint VQX3ConferenceDialogWindow::centredOrigin(const QRect& frame, const QSize& size) {
    return QPoint(frame.x() + frame.width() / 2 - size.width() / 2, frame.y() + frame.height() / 2 - size.height() / 2);
}

void VQX3ConferenceDialogWindow::showCentred() {
    if (QWidget* owner = parentWidget()) {
        owner->raise();
        move(centredOrigin(owner->frameGeometry(), size()));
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

QLineEdit* VQX3ConferenceDialogWindow::makeInput(const QString& placeholder, const QString& name) {
    auto* input = new QLineEdit(this);
    input->setObjectName(name);
    input->setPlaceholderText(placeholder);
    input->setAccessibleName(placeholder);
    input->setClearButtonEnabled(true); // shown while the field holds text
    input->setFixedHeight(30);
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
    QColor fill = colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    fill.setAlphaF(0.92f);
    painter.fillRect(rect(), fill);
    QDialog::paintEvent(event);
}
