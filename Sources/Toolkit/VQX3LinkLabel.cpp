#include "VQX3LinkLabel.h"

#include "VQX3NSAttributedStringExtension.h"

#include <QDesktopServices>
#include <QTextDocument>
#include <QUrl>

VQX3LinkLabel::VQX3LinkLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, &VQX3LinkLabel::openLink);
}

void VQX3LinkLabel::setAttributedStringValue(const VQX3AttributedString& value) {
    m_value = value;
    setText(richTextForAttributedString(value, font()));
}

void VQX3LinkLabel::setLineBreakMode(VQX3LineBreakMode mode) {
    m_lineBreakMode = mode;
    setWordWrap(mode == VQX3LineBreakMode::ByWordWrapping || mode == VQX3LineBreakMode::ByCharWrapping);
}

QString VQX3LinkLabel::richTextForAttributedString(const VQX3AttributedString& value, const QFont& font) {
    if (value.isEmpty()) {
        return QString();
    }
    const VQX3AttributedString shown = VQX3NSAttributedStringExtension::withAllowedLinksOnly(value);
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    shown.setInDocument(&document);
    return document.toHtml();
}

void VQX3LinkLabel::openLink(const QString& link) { openAllowedLink(QUrl(link), m_opener); }

void VQX3LinkLabel::openAllowedLink(const QUrl& url, const std::function<void(const QUrl&)>& opener) {
    if (!VQX3NSAttributedStringExtension::isAllowedLinkScheme(url)) {
        return;
    }
    if (opener) {
        opener(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}
