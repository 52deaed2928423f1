#pragma once

#include "Sources/Support/VQX3AttributedString.h"

#include <QLabel>

#include <functional>

class QUrl;

// A read-only, selectable label showing an attributed text with clickable links.
// The text is laid out as text, never read as markup; a link of a scheme that may
// not be opened is shown as plain text.
class VQX3LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit VQX3LinkLabel(QWidget* parent = nullptr);

    VQX3AttributedString attributedStringValue() const { return m_value; }
    void setAttributedStringValue(const VQX3AttributedString& value);
    VQX3LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    // Word and character wrapping wrap the label; the other modes keep one line.
    void setLineBreakMode(VQX3LineBreakMode mode);

    // The rich text the label shows for the value in the base font.
    static QString richTextForAttributedString(const VQX3AttributedString& value, const QFont& font);
    // Opens a clicked link; the desktop's handler unless replaced (tests).
    void setLinkOpener(std::function<void(const QUrl&)> opener) { m_opener = std::move(opener); }
    // Opens a link of an allowed scheme with the opener, or the desktop's handler
    // without one; any other link is ignored.
    static void openAllowedLink(const QUrl& url, const std::function<void(const QUrl&)>& opener);

private:
    void openLink(const QString& link);
    VQX3AttributedString m_value;
    VQX3LineBreakMode m_lineBreakMode = VQX3LineBreakMode::ByTruncatingTail;
    std::function<void(const QUrl&)> m_opener;
};
