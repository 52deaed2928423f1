#include "VQX3InputChatTextView.h"

#include <QKeyEvent>
#include <QMimeData>

VQX3InputChatTextView::VQX3InputChatTextView(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setAcceptDrops(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
}

void VQX3InputChatTextView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier) {
            textCursor().insertText(QStringLiteral("\n"));
        } else if (m_return) {
            m_return();
        }
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool VQX3InputChatTextView::canInsertFromMimeData(const QMimeData* source) const {
    return (m_attachable && m_attachable(source)) || (source && source->hasText());
}

void VQX3InputChatTextView::insertFromMimeData(const QMimeData* source) {
    if (m_attachable && m_attachable(source)) {
        if (m_pasteFile) {
            m_pasteFile();
        }
        return;
    }
    if (source && source->hasText()) {
        textCursor().insertText(source->text());
    }
}
