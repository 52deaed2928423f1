#include "VQX3InputChatTextView.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include "Platform/Desktop/SpellChecker.h"
#include "Platform/Foundation/Localization.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSyntaxHighlighter>
#include <QTextBoundaryFinder>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

// Underlines the words the dictionary does not know, block by block as they change.
class VQX3SpellCheckHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

    // The words of a text, with their starts, as the platform's word breaks find them.
    static QList<std::pair<int, QString>> wordsOf(const QString& text) {
        QList<std::pair<int, QString>> words;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        int start = 0;
        while (finder.toNextBoundary() >= 0) {
            const int end = int(finder.position());
            if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) {
                const QString word = text.mid(start, end - start);
                if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); })) {
                    words.append({start, word});
                }
            }
            start = end;
        }
        return words;
    }

protected:
    void highlightBlock(const QString& text) override {
        const SpellChecker& checker = SpellChecker::shared();
        if (!checker.isAvailable()) {
            return;
        }
        QTextCharFormat misspelled;
        misspelled.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        misspelled.setUnderlineColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed")));
        for (const auto& [start, word] : wordsOf(text)) {
            if (!checker.isCorrect(word)) {
                setFormat(start, int(word.size()), misspelled);
            }
        }
    }
};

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
    // Off in a new text view: the one toggle switches it on.
    toggleContinuousSpellChecking();
}

void VQX3InputChatTextView::setContinuousSpellCheckingEnabled(bool enabled) {
    m_spellChecking = enabled;
    updateSpellChecking();
}

void VQX3InputChatTextView::updateSpellChecking() {
    // A secret is never looked up or marked.
    const bool on = m_spellChecking && !m_secureMode;
    if (on && !m_highlighter) {
        m_highlighter = new VQX3SpellCheckHighlighter(document());
        m_highlighter->rehighlight(); // the text there already is marked at once
    } else if (!on && m_highlighter) {
        delete m_highlighter.data();
    }
}

QStringList VQX3InputChatTextView::misspelledWords() const {
    QStringList words;
    if (!m_highlighter) {
        return words;
    }
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline) {
                words.append(block.text().mid(range.start, range.length));
            }
        }
    }
    return words;
}

QStringList VQX3InputChatTextView::spellingSuggestionsAt(int position) const {
    if (!m_highlighter) {
        return {};
    }
    const QTextBlock block = document()->findBlock(position);
    const int inBlock = position - block.position();
    for (const auto& [start, word] : VQX3SpellCheckHighlighter::wordsOf(block.text())) {
        if (inBlock >= start && inBlock <= start + word.size()) {
            const SpellChecker& checker = SpellChecker::shared();
            return checker.isCorrect(word) ? QStringList() : checker.suggestions(word);
        }
    }
    return {};
}

void VQX3InputChatTextView::setSecureMode(bool secure) {
    if (m_secureMode == secure) {
        return;
    }
    m_secureMode = secure;
    updateSpellChecking();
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
    QMenu* menu = createStandardContextMenu(event->pos());
    // A misspelled word under the pointer: the dictionary's spellings come first.
    const QTextCursor at = cursorForPosition(event->pos());
    const QStringList suggestions = spellingSuggestionsAt(at.position());
    if (!suggestions.isEmpty() && !isReadOnly()) {
        QAction* first = menu->actions().value(0);
        for (const QString& suggestion : suggestions) {
            auto* action = new QAction(suggestion, menu);
            connect(action, &QAction::triggered, this, [this, position = at.position(), suggestion] {
                QTextCursor word(document());
                word.setPosition(position);
                word.select(QTextCursor::WordUnderCursor);
                word.insertText(suggestion);
            });
            menu->insertAction(first, action);
        }
        menu->insertSeparator(first);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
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
