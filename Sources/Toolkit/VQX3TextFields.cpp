#include "VQX3TextFields.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "VQX3NSAttributedStringExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <cmath>
#include <limits>

// MARK: - Tooltip field

VQX3TextField::VQX3TextField(QWidget* parent) : VQX3HoverTracking<QLineEdit>(parent) {
    for (QObject* child : children()) {
        if (qstrcmp(child->metaObject()->className(), "QWidgetLineControl") == 0) {
            m_lineControl = child;
            m_lineControl->installEventFilter(this);
            break;
        }
    }
}

VQX3TextField::~VQX3TextField() = default;

void VQX3TextField::setCustomTooltip(const QString& tooltip) {
    if (tooltip == m_tooltip.text()) {
        return;
    }
    m_tooltip.setText(tooltip);
    if (tooltip.isEmpty()) {
        m_tooltip.cancel();
    }
    updateAccessibleName();
}

void VQX3TextField::updateAccessibleName() {
    VQX3Accessibility::setNameOfControl(this, placeholderText(),
                                        m_tooltip.text().isEmpty() ? toolTip() : m_tooltip.text());
}

bool VQX3TextField::event(QEvent* event) {
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::ReadOnlyChange ||
        event->type() == QEvent::EnabledChange) {
        m_caretShownSincePress = false;
    }
    // The placeholder has no change report of its own: it is read again when the field is shown.
    if (event->type() == QEvent::ToolTipChange || event->type() == QEvent::Show) {
        updateAccessibleName();
    }
    return VQX3HoverTracking<QLineEdit>::event(event);
}

void VQX3TextField::setRoundedFrame(const RoundedFrame& frame) {
    m_roundedFrame = frame;
    setFrame(false);
    QPalette colours = palette();
    // The style's own panel stays clear: the box is painted under it.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, frame.textColor);
    QColor placeholder = frame.textColor;
    placeholder.setAlpha((placeholder.alpha() + 1) / 2);
    colours.setColor(QPalette::PlaceholderText, placeholder);
    setPalette(colours);
    setTextMargins(frame.padding + QMargins(1, 1, 1, 1));
    // A resize keeps what is drawn; resizeEvent says what has to be drawn again.
    setAttribute(Qt::WA_StaticContents);
    update();
}

VQX3TextField::LineEnd VQX3TextField::lineEndAtWidth(int width) const {
    // The line edit clips the line's drawing (the text or the placeholder, the caret and
    // the selection) to its contents less the text margins and the room its side widgets
    // take: it never draws right of the contents less the right text margin.
    QStyleOptionFrame option;
    initStyleOption(&option);
    option.rect.setWidth(width);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    const LineEnd clipped{contents.right() + 1 - margins.right(), false};
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) &
                                     (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
    if (m_composing || layoutDirection() != Qt::LeftToRight || horizontal != Qt::AlignLeft) {
        return clipped;
    }
    const QString shown = text().isEmpty() ? placeholderText() : displayText();
    if (shown.isRightToLeft()) {
        return clipped;
    }
    if (shown != m_measured.shown || font() != m_measured.font) {
        m_measured.shown = shown;
        m_measured.font = font();
        m_measured.advance = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown)));
    }
    // The side widgets stand in slots from the field's ends, one beside the other, and the
    // line keeps clear of the slots of those that take room (a button fading out takes
    // none): the outer edge of the innermost slot shown bounds the room they take.
    int leading = 0;
    int trailing = 0;
    for (QObject* child : children()) {
        auto* side = qobject_cast<QToolButton*>(child);
        if (!side || !side->isVisibleTo(this)) {
            continue;
        }
        const QRect slot = side->geometry();
        if (slot.center().x() < this->width() / 2) {
            leading = std::max(leading, slot.right() + 1);
        } else {
            trailing = std::max(trailing, this->width() - slot.left());
        }
    }
    // The line starts a margin of 2 inside that room, at the latest after the leading
    // slots; it is drawn left-aligned and whole (not cut, not scrolled) while the string
    // and the caret fit in it even with all the slots shown. It then ends after the
    // string, the caret and a last glyph's overhang.
    const int lineStart = contents.left() + margins.left() + leading + 2;
    const int room = contents.width() - margins.left() - margins.right() - leading - trailing - 4;
    const bool placeholder = text().isEmpty();
    if (m_measured.advance + (placeholder ? 0 : 2) > room) {
        return clipped;
    }
    return {std::min(clipped.x, lineStart + m_measured.advance + 4), true};
}

void VQX3TextField::resizeEvent(QResizeEvent* event) {
    VQX3HoverTracking<QLineEdit>::resizeEvent(event);
    if (!m_roundedFrame) {
        return;
    }
    const QSize old = event->oldSize();
    if (!old.isValid() || old.height() != height() || !lineEndAtWidth(old.width()).whole ||
        !lineEndAtWidth(width()).whole) {
        update();
        return;
    }
    // Only the right end changes: the rounded corner at the new width, and at the old
    // width the corner that becomes straight border. The side icons that move are
    // drawn again where they were and where they are by their own move.
    const int corner = int(std::ceil(m_roundedFrame->radius)) + 2;
    const int from = std::max(0, std::min(old.width(), width()) - corner);
    update(QRect(from, 0, width() - from, height()));
}

void VQX3TextField::inputMethodEvent(QInputMethodEvent* event) {
    m_composing = !event->preeditString().isEmpty();
    VQX3HoverTracking<QLineEdit>::inputMethodEvent(event);
}

QSize VQX3TextField::styleAddition() const {
    if (!m_roundedFrame) {
        return QSize(0, 0);
    }
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(0, 0), this);
}

QSize VQX3TextField::sizeHint() const { return VQX3HoverTracking<QLineEdit>::sizeHint() - styleAddition(); }

QSize VQX3TextField::minimumSizeHint() const {
    return VQX3HoverTracking<QLineEdit>::minimumSizeHint() - styleAddition();
}

void VQX3TextField::paintEvent(QPaintEvent* event) {
    if (m_roundedFrame) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_roundedFrame->border, 1));
        painter.setBrush(m_roundedFrame->background);
        const double radius = std::max(0.0, m_roundedFrame->radius - 0.5);
        // Only the span painted, and a rounded end and two pixels beyond it, of the box:
        // within the span a shorter box gives the same pixels (its straight top and bottom
        // lie on pixel edges, and the rows' coverage up to the span is that of the ends
        // left of it), and its outline is the painted span's rather than the whole field's.
        const QRect painted = event->region().boundingRect();
        const int beyond = int(std::ceil(radius)) + 3;
        const int left = std::max(0, painted.left() - beyond);
        const int right = std::min(width(), painted.right() + 1 + beyond);
        painter.drawRoundedRect(QRectF(left, 0, right - left, height()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        // Right of the line's drawing the line edit draws nothing (its panel is clear):
        // the right end alone, as a slide draws it, needs no text laid out.
        if (painted.left() > textMargins().left() && painted.left() >= lineEndAtWidth(width()).x) {
            return;
        }
    }
    VQX3HoverTracking<QLineEdit>::paintEvent(event);
}

void VQX3TextField::hoverDidBegin() {
    VQX3Log::debug(QStringLiteral("[%@] mouseEntered with tooltip %@"), ClassName, m_tooltip.text());
    m_tooltip.showFor(this);
}

void VQX3TextField::hoverDidEnd() {
    VQX3Log::debug(QStringLiteral("[%@] mouseExited with tooltip %@"), ClassName, m_tooltip.text());
    m_tooltip.cancel();
}

void VQX3TextField::keyPressEvent(QKeyEvent* event) {
    const QString command = QString::fromLatin1(QMetaEnum::fromType<Qt::Key>().valueToKey(event->key()));
    VQX3Log::debug(QStringLiteral("[%@] doCommandBySelector %s with tooltip: %@"), ClassName,
                   command.toUtf8().constData(), m_tooltip.text());
    m_tooltip.cancel();
    VQX3HoverTracking<QLineEdit>::keyPressEvent(event);
    // A key the line takes shows the caret where it now stands and restarts its blink.
    m_caretShownSincePress = event->isAccepted();
}

void VQX3TextField::keyReleaseEvent(QKeyEvent* event) {
    // The line restarts the caret's blink on a release too, and draws the caret again.
    // While the caret has not blinked since the press showed it, it stands drawn as it
    // is: the blink restarts, but the caret is not drawn again (a paint pass of its own,
    // between the press's pass and the next frame of whatever animates).
    const QSignalBlocker quiet(m_caretShownSincePress && hasFocus() ? m_lineControl : nullptr);
    VQX3HoverTracking<QLineEdit>::keyReleaseEvent(event);
}

bool VQX3TextField::eventFilter(QObject* watched, QEvent* event) {
    // The control's timers blink the caret (and time other things): after any of them the
    // caret may be hidden.
    if (watched == m_lineControl && event->type() == QEvent::Timer) {
        m_caretShownSincePress = false;
    }
    return VQX3HoverTracking<QLineEdit>::eventFilter(watched, event);
}

// MARK: - Hover field

VQX3HoverTextField::VQX3HoverTextField(const QString& text, QWidget* parent) : VQX3HoverTracking<QLabel>(text, parent) {
    setTextFormat(Qt::PlainText); // a field's text, never markup
}

void VQX3HoverTextField::setNormalTextColor(const QColor& color) {
    m_normalTextColor = color;
    setTextColor(color);
}

QColor VQX3HoverTextField::textColor() const { return palette().color(QPalette::WindowText); }

void VQX3HoverTextField::setTextColor(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

void VQX3HoverTextField::hoverDidBegin() {
    if (m_hoverTextColor.isValid()) {
        setTextColor(m_hoverTextColor);
    } else {
        m_alphaValue = 0.7;
        update();
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->mouseDidEntered();
    }
}

void VQX3HoverTextField::hoverDidEnd() {
    if (m_normalTextColor.isValid()) {
        setTextColor(m_normalTextColor);
    } else {
        m_alphaValue = 1.0;
        update();
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->mouseDidExited();
    }
}

void VQX3HoverTextField::paintEvent(QPaintEvent* event) {
    if (m_alphaValue >= 1.0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setOpacity(m_alphaValue);
    painter.setFont(font());
    painter.setPen(textColor());
    painter.drawText(contentsRect(), int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0), text());
}

// MARK: - Hyperlink field

VQX3HyperlinkTextField::VQX3HyperlinkTextField(QWidget* parent) : VQX3LinkLabel(parent) {}

void VQX3HyperlinkTextField::setHyperlinkedStringValue(const QString& text) {
    if (!m_hasHyperlinkFont) {
        QFont font = QApplication::font();
        font.setPixelSize(
            qMax(1, qRound(VQX3FontExtension::fontSizeForKeyPath(QStringLiteral("VQX3DefaultFontSize")))));
        setHyperlinkFont(font);
        // Both needed for a clickable link.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    }
    QString address;
    address.reserve(text.size());
    for (const QChar character : text) {
        if (!character.isSpace()) {
            address.append(character);
        }
    }
    const std::optional<QUrl> url = VQX3NSAttributedStringExtension::urlFromText(address);
    if (!url) {
        VQX3Log::error(QStringLiteral("[%@] can't create URL from string '%@'"), ClassName, address);
        return;
    }
    m_stringValue = address;
    const auto link = VQX3NSAttributedStringExtension::hyperlinkWithString(address, *url, m_hyperlinkFont);
    setFont(m_hyperlinkFont);
    setAttributedStringValue(link ? *link : VQX3AttributedString());
}

void VQX3HyperlinkTextField::setEnabled(bool enabled) {
    // Stays enabled and selectable so that the link can still be clicked.
    m_editable = enabled;
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
}

// MARK: - Login label

VQX3LoginLabelTextField::VQX3LoginLabelTextField(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

void VQX3LoginLabelTextField::setWidthLimit(double limit) {
    m_widthLimit = limit;
    invalidateWordWrappedContentSizeIfNeeded();
}

QSize VQX3LoginLabelTextField::intrinsicContentSize() const {
    const QFontMetricsF metrics(font());
    float width = float(metrics.horizontalAdvance(text()));
    if (m_widthLimit > 0 && width > m_widthLimit) {
        width = float(m_widthLimit);
    }
    if (!wordWrap() || height() <= 1) {
        return QLabel::sizeHint();
    }
    const QRectF cell =
        metrics.boundingRect(QRectF(0, 0, width, std::numeric_limits<float>::max()), Qt::TextWordWrap, text());
    const double cellWidth = std::ceil(cell.width());
    const double chosen = std::ceil(width);
    const double answer = cellWidth < chosen ? chosen + 20 : cellWidth;
    const QMargins margins = contentsMargins();
    return QSize(int(answer) + margins.left() + margins.right(),
                 int(std::ceil(cell.height())) + margins.top() + margins.bottom());
}

void VQX3LoginLabelTextField::invalidateWordWrappedContentSizeIfNeeded() {
    const QSize current = intrinsicContentSize();
    if (current != m_previousIntrinsicContentSize) {
        updateGeometry();
    }
    m_previousIntrinsicContentSize = current;
}

void VQX3LoginLabelTextField::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    invalidateWordWrappedContentSizeIfNeeded();
}

// MARK: - Wrapping field

VQX3WrappingTextField::VQX3WrappingTextField(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
    connect(this, &QTextEdit::textChanged, this, [this] { updateGeometry(); });
}

void VQX3WrappingTextField::setStringValue(const QString& text) {
    m_stringValue = text;
    if (m_singleLine) {
        updateDisplayedString();
    } else {
        setPlainText(text);
    }
    updateGeometry();
}

QSize VQX3WrappingTextField::intrinsicContentSize() const {
    QTextDocument* text = document();
    if (m_singleLine) {
        const double margins = 2 * text->documentMargin();
        return QSize(width(), QFontMetrics(font()).height() + int(std::ceil(margins)) + 2 * frameWidth());
    }
    if (viewport()->width() > 0) {
        text->setTextWidth(viewport()->width());
    }
    const double height = text->documentLayout()->documentSize().height();
    return QSize(width(), int(std::ceil(height)) + 2 * frameWidth());
}

QSize VQX3WrappingTextField::sizeHint() const {
    const QSize size = intrinsicContentSize();
    if (!m_singleLine) {
        return size;
    }
    // Sized to fit: the whole line, which the layout may cut.
    const double margins = 2 * document()->documentMargin() + 2 * frameWidth();
    return QSize(QFontMetrics(font()).horizontalAdvance(m_stringValue) + int(std::ceil(margins)) + 1, size.height());
}

void VQX3WrappingTextField::setEditable(bool editable) {
    m_editable = editable;
    setReadOnly(!editable);
    setSelectable(m_selectable);
}

void VQX3WrappingTextField::setSelectable(bool selectable) {
    m_selectable = selectable;
    if (m_editable) {
        setTextInteractionFlags(Qt::TextEditorInteraction);
        setFocusPolicy(Qt::StrongFocus);
    } else if (selectable) {
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setTextInteractionFlags(Qt::NoTextInteraction);
        setFocusPolicy(Qt::NoFocus);
    }
    // A label's presses go to what lies under it; its tooltip stays the field's own.
    viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, !m_editable && !selectable);
    viewport()->setCursor(m_editable || selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void VQX3WrappingTextField::setDrawsBackground(bool draws) {
    viewport()->setAutoFillBackground(draws);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base,
                     draws ? QApplication::palette(this).color(QPalette::Base) : QColor(Qt::transparent));
    setPalette(palette);
    setAttribute(Qt::WA_TranslucentBackground, !draws);
}

void VQX3WrappingTextField::setUsesSingleLineTruncatingTail(bool singleLine) {
    if (singleLine == m_singleLine) {
        return;
    }
    if (singleLine) {
        m_stringValue = toPlainText();
    }
    m_singleLine = singleLine;
    setLineWrapMode(singleLine ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    if (singleLine) {
        updateDisplayedString();
    } else {
        setPlainText(m_stringValue);
    }
    updateGeometry();
}

void VQX3WrappingTextField::updateDisplayedString() {
    const int room = viewport()->width() - int(std::ceil(2 * document()->documentMargin()));
    const QString line = QString(m_stringValue).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = room > 0 ? QFontMetrics(font()).elidedText(line, Qt::ElideRight, room) : line;
    if (shown != toPlainText()) {
        setPlainText(shown);
    }
}

void VQX3WrappingTextField::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    if (m_shouldSelectTextOnFocus) {
        // On the next turn, after the caret has been placed.
        dispatchMain(this, [this] { selectAll(); });
    }
}

void VQX3WrappingTextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit returnPressed();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void VQX3WrappingTextField::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    if (m_singleLine) {
        updateDisplayedString();
    }
    updateGeometry();
}

// MARK: - Clickable text, formatter

ClickableTextField::ClickableTextField(const QString& text, QWidget* parent) : VQX3TextLabel(text, parent) {}

void ClickableTextField::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (isEnabled() && m_action) {
        m_action(this);
    }
}

QValidator::State VQX3MaxLengthFormatter::validate(QString& input, int&) const {
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

// MARK: - Input view

VQX3InputView::VQX3InputView(QWidget* parent) : VQX3HoverTracking<QWidget>(parent) {
    m_tooltip.setShowsWithoutCondition(false);
    m_labelTextField = new QLabel(this);
    m_clearTextButton = new QPushButton(this);
    m_clearTextButton->setObjectName(VQX3AutomationTextFieldClearTextButtonIdentifier);
    m_clearTextButton->setFlat(true);
    m_clearTextButton->setFocusPolicy(Qt::NoFocus);
    m_clearTextButton->setIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("us-clear-n"))));
    m_clearTextButton->setToolTip(VQX3LocalizedString("VQX3InputView.clearButton.tooltip", "Clear"));
    VQX3Accessibility::nameAfterToolTip(m_clearTextButton);
    m_clearTextButton->setFixedSize(22, 22);
    m_clearTextButton->hide();
    connect(m_clearTextButton, &QPushButton::clicked, this, &VQX3InputView::clearInputField);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);
    layout->addWidget(m_labelTextField);
    layout->addStretch(0);
    layout->addWidget(m_clearTextButton);
    setInputTextField(new QLineEdit(this));
    setViewFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
}

VQX3InputView::~VQX3InputView() = default;

void VQX3InputView::setInputTextField(QLineEdit* field) {
    if (m_inputTextField) {
        disconnect(m_textConnection);
        layout()->removeWidget(m_inputTextField);
    }
    m_inputTextField = field;
    if (!field) {
        return;
    }
    field->setParent(this);
    // The label names the field for screen readers.
    m_labelTextField->setBuddy(field);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Just before the stretch that keeps the clear button at the trailing edge.
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->insertWidget(row->indexOf(m_clearTextButton) - 1, field, 1);
    field->show();
    m_textConnection = connect(field, &QLineEdit::textEdited, this, &VQX3InputView::controlTextDidChange);
}

void VQX3InputView::setViewFont(const QFont& font) {
    m_labelTextField->setFont(font);
    if (m_inputTextField) {
        m_inputTextField->setFont(font);
    }
}

void VQX3InputView::setLabel(const QString& label, const QString& text) {
    m_inputTextField->setText(text.isNull() ? QString() : text);
    m_clearTextButton->setVisible(!m_inputTextField->text().isEmpty());
    m_labelTextField->setText(label);
}

void VQX3InputView::tellDelegate() {
    if (auto delegate = m_delegate.lock()) {
        delegate->inputTextDidChange(this);
    }
}

void VQX3InputView::controlTextDidChange() {
    tellDelegate();
    m_clearTextButton->setVisible(!m_inputTextField->text().isEmpty());
}

void VQX3InputView::clearInputField() {
    m_inputTextField->clear();
    tellDelegate();
    m_clearTextButton->hide();
}

void VQX3InputView::hoverDidBegin() { m_tooltip.showFor(this); }

void VQX3InputView::hoverDidEnd() { m_tooltip.cancel(); }

void VQX3InputView::mousePressEvent(QMouseEvent* event) {
    VQX3HoverTracking<QWidget>::mousePressEvent(event);
    if (m_inputTextField) {
        m_inputTextField->setFocus(Qt::MouseFocusReason);
    }
}
