/*
 * Paints a round button that follows its enabled, hover and pressed state, and turns a completed
 * left click into the press action. Painting asks for a bundled picture of the current state and
 * falls back to a coloured circle with a glyph. The mouse handlers share m_down with the painting
 * code, so a change to it is followed by update().
 */
#include "VQX3EngagementBarButton.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
QString glyphFor(const QString& name) {
    struct Glyph {
        const char* name;
        const char* glyph;
    };
    // Names are matched by prefix and the first hit wins, so a longer prefix must stand before a
    // shorter one it contains: "engbar-contacts-" has to precede "engbar-contacts", or it would
    // never be reached.
    static const Glyph glyphs[] = {
        {"engbar-search", "\u2315"},   {"engbar-nexboard", "\u25A6"},    {"engbar-mwi", "\u2709"},
        {"engbar-call", "\u260E"},     {"engbar-favorites", "\u2605"},   {"engbar-contacts-", "\u263A"},
        {"engbar-contacts", "\u2637"}, {"engbar-history", "\u21BA"},     {"engbar-im", "\u2026"},
        {"engbar-avatar", "\u25CB"},   {"current_user_avatar", "\u263A"}};
    for (const auto& glyph : glyphs) {
        if (name.startsWith(QLatin1String(glyph.name))) {
            return QString::fromUtf8(glyph.glyph);
        }
    }
    return QString();
}
} // namespace

VQX3EngagementBarButton::VQX3EngagementBarButton(const QString& imageBaseName, QWidget* parent)
    : VQX3HoverView(parent), m_imageBaseName(imageBaseName) {
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void VQX3EngagementBarButton::setPresenceStatusImage(const QImage& image) {
    m_status = image;
    update();
}

QString VQX3EngagementBarButton::stateSuffix() const {
    // Disabled wins over hover and press, so a disabled button under the pointer still gets "-d".
    return !isEnabled() ? QStringLiteral("-d") : (hover() || m_down) ? QStringLiteral("-h") : QStringLiteral("-n");
}

QImage VQX3EngagementBarButton::statePicture() const {
    // The image name may already carry the normal suffix. It is cut before the state is added, so
    // "engbar-im-n" under the pointer becomes "engbar-im-h" and not "engbar-im-n-h".
    const QString base = m_imageBaseName.endsWith(QLatin1String("-n")) ? m_imageBaseName.chopped(2) : m_imageBaseName;
    return VQX3ToolkitImages::imageNamed(base + stateSuffix());
}

void VQX3EngagementBarButton::paintBackground(QPainter& painter, const QRectF& circle) const {
    QColor fill = VQX3ColorExtension::colorForKeyPath(m_imageBaseName.startsWith(QLatin1String("engbar-avatar")) ||
                                                              m_imageBaseName == QLatin1String("current_user_avatar")
                                                          ? QStringLiteral("VQX3MidGray")
                                                          : QStringLiteral("VQX3NavyBlue"));
    // A disabled button keeps its own colour at 40 percent opacity, while hover or press replaces
    // it with the same blue for avatar and other buttons.
    if (!isEnabled()) {
        fill.setAlphaF(0.4);
    } else if (hover() || m_down) {
        fill = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
}

void VQX3EngagementBarButton::paintForeground(QPainter& painter, const QRectF& pictureRect) const {
    paintForeground(painter, pictureRect, pictureRect, int(pictureRect.height() / 2));
}

void VQX3EngagementBarButton::paintForeground(QPainter& painter, const QRectF& pictureRect, const QRectF& glyphRect,
                                              int glyphPixelSize) const {
    const QImage picture = statePicture();
    if (!picture.isNull()) {
        painter.drawImage(pictureRect, picture);
        return;
    }
    QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize"));
    // QFont needs a pixel size above zero, and halving a very small height in whole numbers can
    // give 0.
    font.setPixelSize(std::max(1, glyphPixelSize));
    painter.setFont(font);
    painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    painter.drawText(glyphRect, Qt::AlignCenter, glyphFor(m_imageBaseName));
}

void VQX3EngagementBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The bundle's picture of the state when it has one, else a round fill with a glyph.
    if (statePicture().isNull()) {
        paintBackground(painter, circle);
    }
    paintForeground(painter, circle, QRectF(rect()), height() / 2);
    // The status is drawn last so that it lies on top. On a button 34 wide and high the dot is 34
    // / 3.5, about 9.7, and starts at about 23.3, one pixel short of the right and bottom edges.
    if (!m_status.isNull()) {
        const double dot = height() / 3.5;
        painter.drawImage(QRectF(width() - dot - 1, height() - dot - 1, dot, dot), m_status);
    }
}

void VQX3EngagementBarButton::hoverDidBegin() {
    update();
    VQX3HoverView::hoverDidBegin();
}

void VQX3EngagementBarButton::hoverDidEnd() {
    update();
    VQX3HoverView::hoverDidEnd();
}

void VQX3EngagementBarButton::mousePressEvent(QMouseEvent* event) {
    // Without a press action the event goes to the base class and m_down stays false, so the
    // matching release goes there too.
    if (event->button() != Qt::LeftButton || !hasPressAction()) {
        VQX3HoverView::mousePressEvent(event);
        return;
    }
    event->accept();
    m_down = true;
    update();
}

void VQX3EngagementBarButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_down || event->button() != Qt::LeftButton) {
        VQX3HoverView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Cleared before the action runs, so isDown() is already false inside it. Letting go outside
    // the button also clears it, but performs nothing.
    m_down = false;
    update();
    // A click: let go over the button.
    if (rect().contains(event->position().toPoint())) {
        performPress();
    }
}
