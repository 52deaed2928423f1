/*
 * Builds four text views on Qt's text editor classes, each overriding a few events and leaving the
 * rest to the base class. One reports pastes to a weakly held delegate before inserting them. One
 * copies plain text and gives up its selection along with the focus. One hides selection and
 * passes clicked links to a replaceable opener. The last measures its laid-out document to give
 * layouts a preferred size.
 */
#include "VQX3TextViews.h"

#include "VQX3LinkLabel.h"
#include "VQX3NSAttributedStringExtension.h"

#include <QAbstractTextDocumentLayout>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <memory>

// MARK: - Text view

VQX3TextView::VQX3TextView(QWidget* parent) : QTextEdit(parent) {}

void VQX3TextView::setWordWrap(bool wordWrap) {
    m_wordWrap = wordWrap;
    // Switching wrapping back on wraps at the view's width again.
    setLineWrapMode(wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(wordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void VQX3TextView::readSelectionFromPasteboard(const QMimeData* source) {
    if (auto delegate = m_delegate.lock()) {
        delegate->textViewDidPasteString(this, source && source->hasText() ? source->text() : QString());
    }
    // Calls the base class directly: this class's own override would lead back here without end.
    QTextEdit::insertFromMimeData(source);
}

void VQX3TextView::insertFromMimeData(const QMimeData* source) {
    // Qt sends both pastes and drops through this method, so the flag set in dropEvent() tells
    // them apart.
    if (m_dropping) {
        QTextEdit::insertFromMimeData(source);
    } else {
        readSelectionFromPasteboard(source);
    }
}

void VQX3TextView::dropEvent(QDropEvent* event) {
    m_dropping = true;
    QTextEdit::dropEvent(event);
    m_dropping = false;
}

// MARK: - Copy text view

VQX3CopyTextView::VQX3CopyTextView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
}

QMimeData* VQX3CopyTextView::createMimeDataFromSelection() const {
    // The caller takes ownership. Building the data here, not in the base class, keeps rich text
    // formats off the clipboard.
    auto* data = new QMimeData;
    data->setText(textCursor().selection().toPlainText());
    return data;
}

void VQX3CopyTextView::mousePressEvent(QMouseEvent* event) {
    QTextEdit::mousePressEvent(event);
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
}

void VQX3CopyTextView::focusOutEvent(QFocusEvent* event) {
    // Its own context menu (Copy) and a switch of windows leave the selection alone.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        QTextCursor cursor = textCursor();
        // Moving without KeepAnchor moves the anchor too, which collapses the selection.
        // textCursor() returned a copy, so nothing changes until it is set back.
        cursor.movePosition(QTextCursor::End);
        setTextCursor(cursor);
    }
    QTextEdit::focusOutEvent(event);
}

// MARK: - Unselectable text view

VQX3UnselectableTextView::VQX3UnselectableTextView(QWidget* parent) : QTextBrowser(parent) {
    // The browser must not navigate to a link itself; anchorClicked still fires, and openLink()
    // takes it from there.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    QPalette palette = this->palette();
    // A selection that still arises is drawn with no background and in the ordinary text colour,
    // so it stays unseen.
    palette.setColor(QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    setPalette(palette);
    connect(this, &QTextBrowser::anchorClicked, this, &VQX3UnselectableTextView::openLink);
}

void VQX3UnselectableTextView::setAttributedStringValue(const VQX3AttributedString& value) {
    const VQX3AttributedString shown = VQX3NSAttributedStringExtension::withAllowedLinksOnly(value);
    shown.setInDocument(document());
}

void VQX3UnselectableTextView::openLink(const QUrl& url) { VQX3LinkLabel::openAllowedLink(url, m_opener); }

bool VQX3UnselectableTextView::viewportEvent(QEvent* event) {
    // The base class runs first because it may set another cursor over a link; the arrow set
    // afterwards wins.
    const bool handled = QTextBrowser::viewportEvent(event);
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove) {
        viewport()->setCursor(Qt::ArrowCursor);
    }
    return handled;
}

void VQX3UnselectableTextView::mouseMoveEvent(QMouseEvent* event) {
    QTextBrowser::mouseMoveEvent(event);
    viewport()->setCursor(Qt::ArrowCursor);
}

// MARK: - Intrinsically sizeable text view

VQX3IntrinsicallySizeableTextView::VQX3IntrinsicallySizeableTextView(QWidget* parent) : QTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    document()->setDocumentMargin(0);
    connect(this, &QTextEdit::textChanged, this, [this] { updateGeometry(); });
}

QSize VQX3IntrinsicallySizeableTextView::intrinsicContentSize() const {
    QTextDocument* text = document();
    // Height depends on the wrapping width, so the document is first laid out at the viewport's
    // width. Sizes are rounded up, 41.2 to 42, so no fraction of a line is lost.
    if (lineWrapMode() == QTextEdit::WidgetWidth && viewport()->width() > 0) {
        text->setTextWidth(viewport()->width());
    }
    const QSizeF used = text->documentLayout()->documentSize();
    return QSize(int(std::ceil(text->idealWidth())), int(std::ceil(used.height())));
}

int VQX3IntrinsicallySizeableTextView::heightForWidth(int width) const {
    // Measures a copy, so trying a width does not rewrap the shown text. The floor of 1 matters
    // because a negative text width would turn wrapping off.
    std::unique_ptr<QTextDocument> text(document()->clone());
    text->setTextWidth(std::max(1, width - 2 * frameWidth()));
    return int(std::ceil(text->documentLayout()->documentSize().height())) + 2 * frameWidth();
}

void VQX3IntrinsicallySizeableTextView::resizeEvent(QResizeEvent* event) {
    const int before = intrinsicContentSize().height();
    QTextEdit::resizeEvent(event);
    if (intrinsicContentSize().height() != before) {
        updateGeometry();
    }
}
