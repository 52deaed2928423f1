#include "VQX3PIPBadgeButton.h"

#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Video/VQX3VideoGeometry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The title first, the image to its right, the pair centred.
class TitleThenImageCell : public VQX3ButtonCell {
public:
    QPointer<VQX3HoverButton> button;
    void placeImageAndTitle(const QRectF& frame, double, QRectF* imageRect, QRectF* titleRect,
                            Qt::Alignment* titleAlignment) const override {
        if (!button || !imageRect || !titleRect) {
            return;
        }
        const double titleWidth = QFontMetricsF(button->font()).horizontalAdvance(button->buttonTitle());
        const double gap = imageRect->isEmpty() || titleWidth <= 0 ? 0 : 4;
        const double left = frame.left() + (frame.width() - titleWidth - gap - imageRect->width()) / 2;
        *titleRect = QRectF(left, titleRect->top(), titleWidth + 1, titleRect->height());
        imageRect->moveLeft(left + titleWidth + gap);
        if (titleAlignment) {
            *titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
    }
};

std::shared_ptr<VQX3ButtonCell> titleThenImage() { return std::make_shared<TitleThenImageCell>(); }

} // namespace

VQX3PIPBadgeButton::VQX3PIPBadgeButton(QWidget* parent) : VQX3HoverButton(titleThenImage(), parent) {
    static_cast<TitleThenImageCell*>(buttonCell().get())->button = this;
}

void VQX3PIPBadgeButton::mousePressEvent(QMouseEvent* event) {
    m_mouseDownLocation = event->globalPosition();
    VQX3HoverButton::mousePressEvent(event);
}

void VQX3PIPBadgeButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        VQX3HoverButton::mouseReleaseEvent(event);
        return;
    }
    const bool click = VQX3VideoGeometry::isBadgeClick(m_mouseDownLocation, event->globalPosition());
    setDown(false);
    if (click) {
        emit clicked(false);
    }
    event->accept();
}
