#include "VQX3Sliders.h"

#include "VQX3Accessibility.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {
constexpr double Tolerance = 0.00001;

// A horizontal three-part picture: the caps at their own widths, the fill stretched.
void drawThreePart(QPainter& painter, const QRectF& rect, const QImage& start, const QImage& fill, const QImage& end) {
    const double startWidth = std::min(double(start.width()), rect.width() / 2);
    const double endWidth = std::min(double(end.width()), rect.width() / 2);
    painter.drawImage(QRectF(rect.x(), rect.y(), startWidth, rect.height()), start);
    painter.drawImage(QRectF(rect.x() + startWidth, rect.y(), rect.width() - startWidth - endWidth, rect.height()),
                      fill);
    painter.drawImage(QRectF(rect.right() - endWidth, rect.y(), endWidth, rect.height()), end);
}
} // namespace

VQX3SliderCell::VQX3SliderCell(const QImage& knobImage, const QImage& backgroundImage, const QImage& foregroundImage,
                               const QImage& leftBarImage, const QImage& rightBarImage)
    : m_knobImage(knobImage), m_backgroundImage(backgroundImage), m_foregroundImage(foregroundImage),
      m_leftBarImage(leftBarImage), m_rightBarImage(rightBarImage) {}

QRectF VQX3SliderCell::createForegroundKnobRect() const {
    const double height = m_foregroundImage.height();
    const double width = m_currentKnobRect.x() + m_knobImage.width() / 2.0;
    return QRectF(m_barRect.x(), m_barRect.center().y() - height / 2, width - m_barRect.x(), height);
}

QRectF VQX3SliderCell::createBackgroundKnobRect() const {
    const double height = m_backgroundImage.height();
    const double x = m_currentKnobRect.x() + m_knobImage.width() / 2.0;
    return QRectF(x, m_barRect.center().y() - height / 2, m_barRect.right() - x, height);
}

VQX3SliderCell::Drawn VQX3SliderCell::drawBar(QPainter& painter, const QRectF& bar, double value, double minimum,
                                              double maximum) {
    m_barRect = bar;
    Drawn drawn;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (std::abs(value - minimum) > Tolerance) {
        drawThreePart(painter, createForegroundKnobRect(), m_leftBarImage, m_foregroundImage, m_foregroundImage);
        drawn.filled = true;
    }
    if (std::abs(value - maximum) > Tolerance) {
        drawThreePart(painter, createBackgroundKnobRect(), m_backgroundImage, m_backgroundImage, m_rightBarImage);
        drawn.unfilled = true;
    }
    return drawn;
}

VQX3SliderCell::Drawn VQX3SliderCell::drawKnob(QPainter& painter, const QRectF& knob, double value, double minimum,
                                               double maximum) {
    m_currentKnobRect = knob;
    const Drawn drawn = drawBar(painter, m_barRect, value, minimum, maximum);
    painter.drawImage(knob.topLeft(), m_knobImage);
    return drawn;
}

VQX3ConfigurableScroller::VQX3ConfigurableScroller(const QImage& knobImage, const QImage& backgroundImage,
                                                   const QImage& foregroundImage, const QImage& leftBarImage,
                                                   const QImage& rightBarImage, QWidget* parent)
    : QSlider(Qt::Horizontal, parent),
      m_cell(new VQX3SliderCell(knobImage, backgroundImage, foregroundImage, leftBarImage, rightBarImage)) {
    VQX3Accessibility::nameAfterToolTip(this);
    // The bar depends on the knob, so every change repaints all of it.
    connect(this, &QSlider::valueChanged, this, qOverload<>(&QWidget::update));
}

VQX3ConfigurableScroller::~VQX3ConfigurableScroller() { delete m_cell; }

QRectF VQX3ConfigurableScroller::knobRect() const {
    const QSize knob = m_cell->knobImage().size();
    const int span = std::max(0, width() - knob.width());
    const int x = QStyle::sliderPositionFromValue(minimum(), maximum(), value(), span);
    return QRectF(x, (height() - knob.height()) / 2.0, knob.width(), knob.height());
}

void VQX3ConfigurableScroller::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_cell->drawBar(painter, QRectF(rect()), value(), minimum(), maximum());
    m_lastDrawn = m_cell->drawKnob(painter, knobRect(), value(), minimum(), maximum());
}

VQX3DeviceSettingsSlider::VQX3DeviceSettingsSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    VQX3Accessibility::nameAfterToolTip(this);
    connect(this, &QSlider::valueChanged, this, qOverload<>(&QWidget::update));
}

void VQX3CustomSliderCell::setKnobImageName(const QString& name) {
    m_knobImageName = name;
    m_knobImage = VQX3ToolkitImages::imageNamed(name);
}

QRectF VQX3CustomSliderCell::knobRect(const QRectF& bounds, const Range& range) const {
    const double w = m_knobImage.width(), h = m_knobImage.height();
    const QRectF track = bounds.adjusted(std::ceil(w / 2), 0, -std::ceil(w / 2), 0);
    const double width = range.maximum - range.minimum;
    const double clamped = std::clamp(range.value, range.minimum, range.maximum);
    const double fraction = width > 0 ? (clamped - range.minimum) / width : 0;
    QRectF knob(bounds.x(), bounds.y() + (bounds.height() - h) / 2, w, h);
    knob.moveCenter(QPointF(track.x() + fraction * track.width(), knob.center().y()));
    return knob.translated(0, h * 0.25);
}

// The slider's own groove is 4 points thick and centred; the bar keeps its top and is
// 8 points high, so it sits below the middle as the knob, moved down by a quarter of
// its height, does.
QRectF VQX3CustomSliderCell::barRect(const QRectF& bounds) const {
    constexpr double GrooveThickness = 4.0;
    return QRectF(bounds.x(), bounds.y() + (bounds.height() - GrooveThickness) / 2, bounds.width(), 8.0);
}

QRectF VQX3CustomSliderCell::fillRect(const QRectF& bounds, const Range& range) const {
    const double width = range.maximum - range.minimum;
    const double fraction = width > 0 ? (range.value - range.minimum) / width : 0;
    const QRectF bar = barRect(bounds);
    return QRectF(bar.x(), bar.y(), fraction * (bounds.width() - m_knobImage.width()), bar.height());
}

void VQX3CustomSliderCell::draw(QPainter& painter, const QRectF& bounds, const Range& range) const {
    painter.fillRect(barRect(bounds), VQX3ColorExtension::colorForKeyPath(m_backgroundColorName));
    painter.fillRect(fillRect(bounds, range), VQX3ColorExtension::colorForKeyPath(m_volumeColorName));
    if (!m_knobImage.isNull()) {
        painter.drawImage(knobRect(bounds, range), m_knobImage);
    }
}

void VQX3DeviceSettingsSlider::setKnobImageName(const QString& name) {
    m_cell.setKnobImageName(name);
    update();
}

void VQX3DeviceSettingsSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_cell.draw(painter, rect(), range());
}

namespace {
QRectF styleKnob(const QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return QRectF(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar));
}
} // namespace

VQX3RoundKnobScroller::VQX3RoundKnobScroller(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

QRectF VQX3RoundKnobScroller::knobFrame() const {
    const QRectF knob = styleKnob(this);
    return QRectF(knob.center().x() - m_knobWidth / 2, knob.y(), m_knobWidth, knob.height());
}

void VQX3RoundKnobScroller::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(knobFrame(), m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, m_knobColor);
}

VQX3BackgroundlessScroller::VQX3BackgroundlessScroller(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

QRectF VQX3BackgroundlessScroller::knobFrame() const {
    QRectF knob = styleKnob(this);
    knob.setHeight(8.0);
    return knob;
}

void VQX3BackgroundlessScroller::paintEvent(QPaintEvent*) {
    // No background: what lies behind shows through; a knob without colour is clear too.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(knobFrame(), 4.0, 4.0);
    painter.fillPath(path, m_knobColor.isValid() ? m_knobColor : QColor(Qt::transparent));
}
