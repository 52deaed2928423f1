#pragma once

#include "Sources/Support/VQX3AttributedString.h"

#include <QTextBrowser>
#include <QTextEdit>

#include <functional>
#include <memory>

class QUrl;
class VQX3TextView;

class VQX3TextViewDelegate {
public:
    virtual ~VQX3TextViewDelegate() = default;
    // The plain text about to be pasted; a null text when the paste holds none.
    virtual void textViewDidPasteString(VQX3TextView* textView, const QString& string) = 0;
};

// An editable text view whose word wrapping can be switched off (long lines then
// scroll sideways) and which reports every paste to its delegate before inserting it.
class VQX3TextView : public QTextEdit {
    Q_OBJECT
public:
    explicit VQX3TextView(QWidget* parent = nullptr);

    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wordWrap);
    void setTextViewDelegate(std::weak_ptr<VQX3TextViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // Tells the delegate, then pastes as usual.
    void readSelectionFromPasteboard(const QMimeData* source);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    // A drop is no paste and is not reported.
    void dropEvent(QDropEvent* event) override;

private:
    bool m_dropping = false;
    bool m_wordWrap = false;
    std::weak_ptr<VQX3TextViewDelegate> m_delegate;
};

// A read-only message body. Copying puts only the selected plain text on the
// clipboard; a press takes the focus; losing the focus to another view collapses the
// selection to the end of the text (a context menu or another window keeps it).
class VQX3CopyTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit VQX3CopyTextView(QWidget* parent = nullptr);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A read-only notice that never shows a selection or the text cursor; its links stay
// clickable (links of schemes that may not be opened are shown as plain text).
class VQX3UnselectableTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit VQX3UnselectableTextView(QWidget* parent = nullptr);
    unsigned trackingAreaOptions() const { return 577; }
    void setAttributedStringValue(const VQX3AttributedString& value);
    // Opens a clicked link; the desktop's handler unless replaced (tests).
    void setLinkOpener(std::function<void(const QUrl&)> opener) { m_opener = std::move(opener); }

protected:
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void openLink(const QUrl& url);
    std::function<void(const QUrl&)> m_opener;
};

// A text view whose preferred size is the size its laid-out text uses, so it grows
// and shrinks with its text.
class VQX3IntrinsicallySizeableTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit VQX3IntrinsicallySizeableTextView(QWidget* parent = nullptr);
    QSize intrinsicContentSize() const;
    QSize sizeHint() const override { return intrinsicContentSize(); }
    QSize minimumSizeHint() const override { return QSize(0, intrinsicContentSize().height()); }
    // Layouts ask for the height of the text wrapped at a width they offer.
    bool hasHeightForWidth() const override { return lineWrapMode() == QTextEdit::WidgetWidth; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
