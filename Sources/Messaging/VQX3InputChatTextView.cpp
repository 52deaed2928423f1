#include "VQX3InputChatTextView.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

VQX3InputChatTextView::VQX3InputChatTextView(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setAcceptDrops(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setObjectName(VQX3AutomationQibWindowInputTextViewIdentifier);
    QPalette palette = this->palette();
    palette.setColor(QPalette::PlaceholderText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    setPalette(palette);
}

VQX3InputChatTextView::VQX3InputChatTextView(const QString& placeholder, QWidget* parent)
    : VQX3InputChatTextView(parent) {
    setTextViewPlaceholderString(placeholder);
}

void VQX3InputChatTextView::setSecureMode(bool secure) {
    if (m_secureMode == secure) {
        return;
    }
    m_secureMode = secure;
    setUndoRedoEnabled(!secure); // a secret keeps no history
    setInputMethodHints(secure ? Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText : Qt::ImhNone);
    setAttribute(Qt::WA_InputMethodEnabled, !secure);
    viewport()->update();
}

QString VQX3InputChatTextView::displayedText() const {
    const QString text = toPlainText();
    return m_secureMode ? QString(text.size(), QLatin1Char('*')) : text;
}

void VQX3InputChatTextView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier) {
            if (!m_secureMode) {
                textCursor().insertText(QStringLiteral("\n"));
            }
        } else if (m_return) {
            m_return();
        }
        event->accept();
        return;
    }
    if (m_secureMode && (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
                         event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void VQX3InputChatTextView::paintEvent(QPaintEvent* event) {
    if (!m_secureMode || document()->isEmpty()) {
        QTextEdit::paintEvent(event);
        return;
    }
    // Only the mask and the caret after it: the real text is never drawn.
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const qreal margin = document()->documentMargin();
    const QString mask = displayedText();
    const QFontMetricsF metrics(font());
    painter.setPen(palette().color(QPalette::Text));
    const QRectF area(margin, margin, viewport()->width() - 2 * margin, viewport()->height() - 2 * margin);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     metrics.elidedText(mask, Qt::ElideLeft, area.width()));
    if (hasFocus()) {
        const qreal x = std::min(area.right(), margin + metrics.horizontalAdvance(mask));
        painter.fillRect(QRectF(x, margin, 1, metrics.height()), palette().color(QPalette::Text));
    }
}

void VQX3InputChatTextView::contextMenuEvent(QContextMenuEvent* event) {
    if (m_secureMode) {
        event->accept();
        return;
    }
    QTextEdit::contextMenuEvent(event);
}

void VQX3InputChatTextView::mousePressEvent(QMouseEvent* event) {
    QTextEdit::mousePressEvent(event);
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
}

QMimeData* VQX3InputChatTextView::createMimeDataFromSelection() const {
    // Nothing of a secret goes to the clipboard or into a drag.
    return m_secureMode ? new QMimeData() : QTextEdit::createMimeDataFromSelection();
}

bool VQX3InputChatTextView::canInsertFromMimeData(const QMimeData* source) const {
    return (m_attachable && m_attachable(source)) || (source && source->hasText());
}

void VQX3InputChatTextView::insertFromMimeData(const QMimeData* source) {
    if (m_attachable && m_attachable(source)) {
        if (auto delegate = m_inputChatDelegate.lock()) {
            delegate->didPasteFileFromClipboard();
        }
        return;
    }
    if (source && source->hasText()) {
        textCursor().insertText(source->text());
    }
}
