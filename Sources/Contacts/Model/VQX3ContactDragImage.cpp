// The image that follows the pointer while contacts are dragged.

#include "VQX3Contact.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace {

// Also the base for vertical positions: an offset measured from the bottom becomes a top-left y by
// subtracting it and the item's height from this value.
constexpr double contactImageHeight = 34;

// The name laid out on one line, without margins, in the default font where the text
// names none.
void contactImageLayOutName(QTextDocument& document, const VQX3AttributedString& name) {
    document.setDocumentMargin(0);
    document.setDefaultFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    QTextOption option = document.defaultTextOption();
    // Without wrapping, the ideal width read later is that of the whole name, and the image is
    // sized from it.
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    name.setInDocument(&document);
}

} // namespace

// Fractions are cut off, not rounded: an avatar of 28 and a name 60.7 wide give 108.7, so the
// image is 108 wide.
QSize VQX3ContactDragImage::contactImageSize(double avatarSize, double nameWidth) {
    return QSize(int(std::trunc(avatarSize + nameWidth + 20)), int(contactImageHeight));
}

QImage VQX3ContactDragImage::contactImageWithAvatar(const QImage& avatar, double size, const VQX3AttributedString& name,
                                                    const std::optional<QColor>& textColor,
                                                    const QColor& backgroundColor, const QColor& borderColor) {
    // The colour goes onto a copy, so the caller's name keeps its own attributes.
    VQX3AttributedString text = name;
    if (textColor && !text.isEmpty()) {
        QTextCharFormat colour;
        colour.setForeground(*textColor);
        text.addAttributes(colour, 0, text.length());
    }
    QTextDocument document;
    // Stays 0 for an empty name; with an avatar size of 28 the image is then 48 wide.
    double nameWidth = 0;
    if (!text.isEmpty()) {
        contactImageLayOutName(document, text);
        nameWidth = document.idealWidth();
    }
    const QSize imageSize = contactImageSize(size, nameWidth);
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the fill has to come before any drawing.
    image.fill(backgroundColor);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-wide pen is centred on its path; the half-pixel inset puts the frame exactly on the
    // outermost pixels instead of smearing it over two rows.
    painter.drawRect(QRectF(0.5, 0.5, imageSize.width() - 1, imageSize.height() - 1));
    // Positions are measured from the bottom left; the painter's origin is the top left.
    if (!avatar.isNull() && size > 0) {
        const QImage round = VQX3NSImageExtension::roundImage(avatar, QSizeF(size, size));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // For size 28 the top is 34 - 3 - 28 = 3, which leaves equal room above and below.
        painter.drawImage(QRectF(3, contactImageHeight - 3 - size, size, size), round);
    }
    if (!text.isEmpty()) {
        const double nameHeight = document.size().height();
        // Moves the origin for everything drawn afterwards, so the name comes last. With size 28
        // and a name 16 high it starts at (41, 8).
        painter.translate(size + 13, contactImageHeight - 10 - nameHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        // Used only where the text carries no foreground of its own; a given textColor has already
        // been set on the characters.
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
    }
    painter.end();
    return image;
}

QImage VQX3ContactDragImage::contactImageWithAvatar(const QImage& avatar, const VQX3AttributedString& name) {
    return contactImageWithAvatar(avatar, 28, name, QColor(Qt::black), QColor(Qt::white),
                                  VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
}
