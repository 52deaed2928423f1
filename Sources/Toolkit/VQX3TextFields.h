#pragma once

#include "VQX3ControlParts.h"

#include "VQX3HoverTracking.h"
#include "VQX3LinkLabel.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QPointer>
#include <QValidator>

#include <functional>
#include <memory>
#include <optional>

inline const QString VQX3AutomationTextFieldClearTextButtonIdentifier =
    QStringLiteral("VQX3AutomationTextFieldClearTextButtonIdentifier");

class QPushButton;
class VQX3TooltipPresenter;

// A one-line input with a custom tooltip shown 0.5 s after the pointer enters. Any key
// command (typing, moving the caret, Return) closes a pending or shown tooltip.
class VQX3TextField : public VQX3HoverTracking<QLineEdit> {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3TextField");
    explicit VQX3TextField(QWidget* parent = nullptr);
    ~VQX3TextField() override;

    QString customTooltip() const { return m_tooltip.text(); }
    void setCustomTooltip(const QString& tooltip);
    std::shared_ptr<VQX3TooltipPresenter> tooltipHandler() const { return m_tooltip.presenter(); }

    // A filled box with a one-pixel border and rounded corners, the text inset by the
    // padding within the border, the text and the placeholder (at half its alpha) in
    // textColor. The field draws it itself: a style sheet would take every paint, size
    // hint and event of the field through the style-sheet style. While the text (or the
    // placeholder) fits, a change of the field's width redraws only its right end: what
    // lies left of it is drawn the same at either width.
    struct RoundedFrame {
        QColor border;
        QColor background;
        QColor textColor;
        double radius = 0;
        QMargins padding;
    };
    void setRoundedFrame(const RoundedFrame& frame);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The placeholder, else the tooltip, for screen readers.
    void updateAccessibleName();
    // Where the line's own drawing (the text or the placeholder, the caret and the
    // selection) ends at the right at the given width, and whether it is drawn whole
    // there: left-aligned, unscrolled and uncut, as at any other width at which it is.
    struct LineEnd {
        int x = 0;
        bool whole = false;
    };
    LineEnd lineEndAtWidth(int width) const;
    // What the style adds around a frameless field's text, which the drawn frame's
    // padding replaces.
    QSize styleAddition() const;
    VQX3HoverTooltip m_tooltip;
    std::optional<RoundedFrame> m_roundedFrame;
    // An input method's text being composed, which the line shows after the text.
    bool m_composing = false;
    // The line edit's own text control, whose timer blinks the caret; and whether the
    // caret stands shown since a key press restarted its blink (it has not blinked since).
    QObject* m_lineControl = nullptr;
    bool m_caretShownSincePress = false;
    // The advance of the string last shown, in the font it was measured in.
    mutable struct {
        QString shown;
        QFont font;
        int advance = 0;
    } m_measured;
};

class VQX3HoverTextFieldDelegate {
public:
    virtual ~VQX3HoverTextFieldDelegate() = default;
    virtual void mouseDidEntered() = 0;
    virtual void mouseDidExited() = 0;
};

// A label that takes a hover colour under the pointer (or fades to 0.7 without one).
class VQX3HoverTextField : public VQX3HoverTracking<QLabel> {
    Q_OBJECT
public:
    explicit VQX3HoverTextField(const QString& text = QString(), QWidget* parent = nullptr);
    void setHoverTextColor(const QColor& color) { m_hoverTextColor = color; }
    void setNormalTextColor(const QColor& color);
    void setHoverDelegate(std::weak_ptr<VQX3HoverTextFieldDelegate> delegate) { m_delegate = std::move(delegate); }
    QColor textColor() const;
    double alphaValue() const { return m_alphaValue; }

protected:
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTextColor(const QColor& color);
    QColor m_hoverTextColor;
    QColor m_normalTextColor;
    double m_alphaValue = 1.0;
    std::weak_ptr<VQX3HoverTextFieldDelegate> m_delegate;
};

// Shows its text as one link. White space and line breaks are dropped from the text
// first; a text that is no absolute URL leaves the field as it was. Disabling only
// stops editing, so the link stays clickable.
class VQX3HyperlinkTextField : public VQX3LinkLabel {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3HyperlinkTextField");
    explicit VQX3HyperlinkTextField(QWidget* parent = nullptr);

    QFont hyperlinkFont() const { return m_hyperlinkFont; }
    void setHyperlinkFont(const QFont& font) {
        m_hyperlinkFont = font;
        m_hasHyperlinkFont = true;
    }
    QString stringValue() const { return m_stringValue; }
    Q_INVOKABLE void setStringValue(const QString& text) { setHyperlinkedStringValue(text); }
    void setHyperlinkedStringValue(const QString& text);
    void redrawHyperlink() { setHyperlinkedStringValue(m_stringValue); }
    bool isEditable() const { return m_editable; }
    void setEnabled(bool enabled);

private:
    QFont m_hyperlinkFont;
    bool m_hasHyperlinkFont = false;
    QString m_stringValue;
    bool m_editable = false;
};

// A label that wraps within a width limit: its preferred width is its one-line width
// up to the limit, its height that of the text wrapped at that width.
class VQX3LoginLabelTextField : public QLabel {
    Q_OBJECT
public:
    explicit VQX3LoginLabelTextField(const QString& text = QString(), QWidget* parent = nullptr);
    // The constant of the width constraint; 0 for none.
    double widthLimit() const { return m_widthLimit; }
    void setWidthLimit(double limit);
    QSize intrinsicContentSize() const;
    QSize sizeHint() const override { return intrinsicContentSize(); }
    QSize minimumSizeHint() const override { return intrinsicContentSize(); }
    // Invalidates the preferred size only when it really changed (no layout loop).
    void invalidateWordWrappedContentSizeIfNeeded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_widthLimit = 0;
    QSize m_previousIntrinsicContentSize;
};

// An editable text that wraps at its width and grows and shrinks with its text; it
// can select all of it when it takes the focus. Return ends the edit (no new line).
class VQX3WrappingTextField : public QTextEdit {
    Q_OBJECT
public:
    explicit VQX3WrappingTextField(QWidget* parent = nullptr);
    bool shouldSelectTextOnFocus() const { return m_shouldSelectTextOnFocus; }
    void setShouldSelectTextOnFocus(bool select) { m_shouldSelectTextOnFocus = select; }
    QString stringValue() const { return m_singleLine ? m_stringValue : toPlainText(); }
    void setStringValue(const QString& text);
    QSize intrinsicContentSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, intrinsicContentSize().height()); }

    // The field as a label: neither editable nor selectable (the pointer and the keyboard
    // pass it by), no background, one line cut at its end with an ellipsis. Its preferred
    // width is then the whole text's.
    void setEditable(bool editable);
    void setSelectable(bool selectable);
    void setDrawsBackground(bool draws);
    void setUsesSingleLineTruncatingTail(bool singleLine);
    bool usesSingleLineTruncatingTail() const { return m_singleLine; }
    // The text as drawn now (the single line's cut form).
    QString displayedString() const { return toPlainText(); }

signals:
    void returnPressed();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateDisplayedString();
    bool m_shouldSelectTextOnFocus = false;
    bool m_singleLine = false;
    bool m_editable = true;
    bool m_selectable = true;
    QString m_stringValue;
};

// A text that acts as a button: a press while enabled runs its action; it never edits.
class ClickableTextField : public VQX3TextLabel {
    Q_OBJECT
public:
    // The text is shown as text, never read as markup.
    explicit ClickableTextField(const QString& text = QString(), QWidget* parent = nullptr);
    void setAction(std::function<void(ClickableTextField*)> action) { m_action = std::move(action); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void(ClickableTextField*)> m_action;
};

// Accepts an edit whose text is at most maxLength UTF-16 code units long; a rejected
// edit leaves the text as it was.
class VQX3MaxLengthFormatter : public QValidator {
    Q_OBJECT
public:
    explicit VQX3MaxLengthFormatter(QObject* parent = nullptr) : QValidator(parent) {}
    qint64 maxLength() const { return m_maxLength; }
    void setMaxLength(qint64 length) { m_maxLength = length; }
    bool isPartialStringValid(const QString& proposed) const { return proposed.size() <= m_maxLength; }
    State validate(QString& input, int& position) const override;

private:
    qint64 m_maxLength = 2147483647;
};

class VQX3InputView;
class VQX3InputViewDelegate {
public:
    virtual ~VQX3InputViewDelegate() = default;
    virtual void inputTextDidChange(VQX3InputView* view) = 0;
};

// A labelled one-line input with a clear button (shown exactly while there is text),
// a hover state and a conditional tooltip.
class VQX3InputView : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    explicit VQX3InputView(QWidget* parent = nullptr);
    ~VQX3InputView() override;

    QLabel* labelTextField() const { return m_labelTextField; }
    QLineEdit* inputTextField() const { return m_inputTextField; }
    void setInputTextField(QLineEdit* field);
    QPushButton* clearTextButton() const { return m_clearTextButton; }
    void setViewFont(const QFont& font);
    void setDelegate(std::weak_ptr<VQX3InputViewDelegate> delegate) { m_delegate = std::move(delegate); }
    void setCustomTooltipMessageBlock(std::function<QString()> block) { m_tooltip.setMessageBlock(std::move(block)); }
    // Without a condition block the tooltip does not show.
    void setCustomTooltipConditionBlock(std::function<bool()> block) { m_tooltip.setConditionBlock(std::move(block)); }
    std::shared_ptr<VQX3TooltipPresenter> tooltipHandler() const { return m_tooltip.presenter(); }

    // A null text gives an empty field.
    void setLabel(const QString& label, const QString& text);
    void clearInputField();

protected:
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void controlTextDidChange();
    void tellDelegate();
    QLabel* m_labelTextField = nullptr;
    QPointer<QLineEdit> m_inputTextField;
    QPushButton* m_clearTextButton = nullptr;
    std::weak_ptr<VQX3InputViewDelegate> m_delegate;
    VQX3HoverTooltip m_tooltip;
    QMetaObject::Connection m_textConnection;
};
