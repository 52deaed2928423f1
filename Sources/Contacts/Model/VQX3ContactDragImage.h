#pragma once

#include "Sources/Support/VQX3AttributedString.h"

#include <QColor>
#include <QImage>
#include <QSize>

#include <optional>

// The image a dragged contact shows. Class operations only, called by
// this class's name.
class VQX3ContactDragImage {
public:
    VQX3ContactDragImage() = delete;

    // The image a dragged contact shows: 34 high, filled with the background and framed
    // with the border (1 wide), the avatar made round at size by size 3 from the left
    // and bottom, the name (coloured over its whole length when a text colour is given)
    // 13 right of the avatar and 10 above the bottom; (size + name width + 20) wide.
    static QImage contactImageWithAvatar(const QImage& avatar, double size, const VQX3AttributedString& name,
                                         const std::optional<QColor>& textColor, const QColor& backgroundColor,
                                         const QColor& borderColor);
    // The drag badge: avatar size 28, black text on white, the theme's light-grey border.
    static QImage contactImageWithAvatar(const QImage& avatar, const VQX3AttributedString& name);
    // The size of the drag image for an avatar size and a name width, in whole points.
    static QSize contactImageSize(double avatarSize, double nameWidth);
};
