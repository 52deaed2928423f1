#include "VQX3RemoteControlClipboardWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TextViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString clipboardColour(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key).name(); }

QFont clipboardFont(const QString& size) {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), size);
}
} // namespace

VQX3RemoteControlClipboardWindow::VQX3RemoteControlClipboardWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(VQX3AutomationRemoteControlClipboardWindowIdentifier);
    const QString heading = VQX3LocalizedString("VQX3RemoteControlClipboardWindowTitle", "Paste to remote computer");
    setWindowTitle(heading);
    setWindowModality(Qt::WindowModal);
    // Borderless and clear: only the rounded navy panel shows.
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(ContentSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 7, 0, 0);
    column->setSpacing(0);
    const QString white = clipboardColour(QStringLiteral("VQX3White"));
    auto* title = new QLabel(heading, this);
    QFont titleFont = clipboardFont(QStringLiteral("VQX3Header2FontSize"));
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    title->setFixedHeight(20);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(white));
    auto* instruction = new QLabel(
        VQX3LocalizedString("VQX3RemoteControlClipboardWindowLabel",
                            "Paste the text into the input below using either shortcut keys or right click menu "
                            "option. Your text will be automatically be sent to the remote computer"),
        this);
    // Smaller than the heading, so that the whole instruction fits the fixed panel.
    instruction->setFont(clipboardFont(QStringLiteral("VQX3DefaultFontSize")));
    instruction->setWordWrap(true);
    instruction->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    instruction->setAlignment(Qt::AlignCenter);
    instruction->setFixedWidth(ContentSize.width() - 2 * SideMargin);
    instruction->setStyleSheet(QStringLiteral("color: %1;").arg(white));
    m_textView = new VQX3TextView(this);
    m_textView->setObjectName(VQX3AutomationRemoteControlClipboardWindowClipboardTextViewIdentifier);
    m_textView->setAccessibleName(heading);
    m_textView->setFont(clipboardFont(QStringLiteral("VQX3Header2FontSize")));
    m_textView->setWordWrap(true);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setMinimumHeight(TextAreaHeight);
    m_textView->setFixedHeight(TextAreaHeight);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->document()->setDocumentMargin(5);
    // A white field for the text, on the panel without a frame of its own.
    m_textView->setStyleSheet(QStringLiteral("QTextEdit { color: %1; background: %2; border-radius: 3px; }")
                                  .arg(clipboardColour(QStringLiteral("VQX3NavyBlack")), white));
    auto* separator = new QWidget(this);
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background: %1;").arg(clipboardColour(QStringLiteral("VQX3DarkGray"))));
    // A hover button, orange in both states.
    auto* cancel = new VQX3HoverButton(this);
    cancel->setObjectName(VQX3AutomationRemoteControlClipboardWindowCancelButtonIdentifier);
    cancel->setButtonTitle(VQX3LocalizedString("VQX3Common.cancel", "Cancel"));
    cancel->setAccessibleName(cancel->buttonTitle());
    cancel->setFont(clipboardFont(QStringLiteral("VQX3DefaultLargeFontSize")));
    cancel->setFixedHeight(28);
    cancel->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    cancel->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    cancel->setNormalBackgroundColor(Qt::transparent);
    cancel->setHoverBackgroundColor(Qt::transparent);
    cancel->setFocusPolicy(Qt::StrongFocus);
    connect(cancel, &QAbstractButton::clicked, this, [this] { done(0); });
    const auto inset = [&](QWidget* widget) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(SideMargin, 0, SideMargin, 0);
        row->addWidget(widget);
        column->addLayout(row);
    };
    inset(title);
    column->addSpacing(10);
    inset(instruction);
    column->addSpacing(16);
    inset(m_textView);
    // Up to 18 below the text area, as the instruction leaves room.
    column->addStretch(1);
    column->addWidget(separator);
    column->addWidget(cancel);
}

void VQX3RemoteControlClipboardWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor navy = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    navy.setAlphaF(0.85f);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(panel, navy);
}
