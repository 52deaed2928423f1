#include "VQX3CustomButton.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using VQX3ColorExtension::colorForKeyPath;

// MARK: - Custom button cell

QColor VQX3CustomButtonCell::getColorForButtonType() const {
    return colorForKeyPath(m_buttonType == Cancel ? QStringLiteral("VQX3CancelButtonColor")
                                                  : QStringLiteral("VQX3DefaultButtonColor"));
}

QColor VQX3CustomButtonCell::getTextColorForButtonType() const {
    return colorForKeyPath(m_buttonType == Cancel ? QStringLiteral("VQX3CancelTitleButtonColor")
                                                  : QStringLiteral("VQX3DefaultTitleButtonColor"));
}

QFont VQX3CustomButtonCell::getFontNameAndSizeForButtonType() const {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                          m_buttonType == Cancel ? QStringLiteral("VQX3DefaultFontSize")
                                                                 : QStringLiteral("VQX3DefaultButtonFontSize"));
}

void VQX3CustomButtonCell::drawBezelWithFrame(QPainter* painter, const QRectF& frame, bool highlighted) {
    m_backgroundColor = getColorForButtonType();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRoundedRect(frame, CornerRadius, CornerRadius);
    painter->setClipPath(outer);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(frame, VQX3ColorExtension::darkenColorByValue(m_backgroundColor, ShadeValue));
    painter->restore();
    if (highlighted) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF inner = frame.adjusted(1, 1, -1, -1);
    QPainterPath innerPath;
    innerPath.addRoundedRect(inner, CornerRadius, CornerRadius);
    painter->setClipPath(innerPath);
    // Lightest at the top, the fill colour at the bottom.
    QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
    gradient.setColorAt(0.0, VQX3ColorExtension::lightenColorByValue(m_backgroundColor, ShadeValue));
    gradient.setColorAt(1.0, m_backgroundColor);
    painter->fillRect(inner, gradient);
    painter->restore();
}

void VQX3CustomButtonCell::drawTitle(QPainter* painter, const QString& title, const QRectF& frame) const {
    painter->save();
    painter->setFont(getFontNameAndSizeForButtonType());
    painter->setPen(getTextColorForButtonType());
    painter->drawText(frame, Qt::AlignCenter, title);
    painter->restore();
}

// MARK: - Custom button

VQX3CustomButton::VQX3CustomButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {}

void VQX3CustomButton::setVQX3ButtonType(int type) {
    m_cell.setVQX3ButtonType(type);
    updateGeometry();
    update();
}

QSize VQX3CustomButton::sizeHint() const {
    const QFontMetrics metrics(m_cell.getFontNameAndSizeForButtonType());
    return QSize(metrics.horizontalAdvance(text()) + 24, std::max(24, metrics.height() + 8));
}

void VQX3CustomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_cell.drawBezelWithFrame(&painter, QRectF(rect()), isDown());
    m_cell.drawTitle(&painter, text(), QRectF(rect()));
}

// MARK: - Check box cell

const QImage& VQX3CustomCheckboxButtonCell::emptyImage() {
    static const QImage empty = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    return empty;
}

QImage VQX3CustomCheckboxButtonCell::imageForState(Qt::CheckState state, const QImage& image) const {
    if (state == Qt::Checked) {
        return m_selectionImage.isNull() ? image : m_selectionImage;
    }
    return emptyImage();
}

namespace {
const int CheckboxSide = 16;
const int CheckboxGap = 6;
} // namespace

VQX3CustomCheckboxButton::VQX3CustomCheckboxButton(const QString& title, QWidget* parent) : QCheckBox(title, parent) {}

void VQX3CustomCheckboxButton::setImage(const QImage& image) {
    m_image = image;
    update();
}

QSize VQX3CustomCheckboxButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int titleWidth = text().isEmpty() ? 0 : CheckboxGap + metrics.horizontalAdvance(text());
    return QSize(CheckboxSide + titleWidth, std::max(CheckboxSide, metrics.height()));
}

void VQX3CustomCheckboxButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, (height() - CheckboxSide) / 2.0, CheckboxSide, CheckboxSide);
    painter.drawImage(box, shownImage()); // the empty image leaves the box clear
    if (!text().isEmpty()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(QRectF(CheckboxSide + CheckboxGap, 0, width() - CheckboxSide - CheckboxGap, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

// MARK: - Text-colour cell

void VQX3TextColorButtonCell::titleToDraw(bool enabled, QString* title, QColor* color) const {
    if (enabled || m_attributedTitle.isEmpty()) {
        return;
    }
    *title = m_attributedTitle.string();
    const QBrush foreground = m_attributedTitle.attributesAtIndex(0).foreground();
    if (foreground.style() != Qt::NoBrush) {
        *color = foreground.color();
    }
}
