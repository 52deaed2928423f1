#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QScrollBar>
#include <QSlider>

class QPainter;

// Draws a horizontal slider from five pictures: the knob, and the bar split at the
// knob's centre into a filled part (left cap, fill) and an unfilled part (fill, right cap).
class VQX3SliderCell {
public:
    VQX3SliderCell(const QImage& knobImage, const QImage& backgroundImage, const QImage& foregroundImage,
                   const QImage& leftBarImage, const QImage& rightBarImage);

    QImage knobImage() const { return m_knobImage; }
    QImage backgroundImage() const { return m_backgroundImage; }
    QImage foregroundImage() const { return m_foregroundImage; }
    QImage leftBarImage() const { return m_leftBarImage; }
    QImage rightBarImage() const { return m_rightBarImage; }
    QRectF currentKnobRect() const { return m_currentKnobRect; }
    QRectF barRect() const { return m_barRect; }

    // The bar: the filled part unless the value sits at the minimum, the unfilled part
    // unless it sits at the maximum. Reports which parts it drew.
    struct Drawn {
        bool filled = false;
        bool unfilled = false;
    };
    Drawn drawBar(QPainter& painter, const QRectF& bar, double value, double minimum, double maximum);
    // The bar again, split at this knob, then the knob picture at the rectangle's origin.
    Drawn drawKnob(QPainter& painter, const QRectF& knob, double value, double minimum, double maximum);
    QRectF createForegroundKnobRect() const;
    QRectF createBackgroundKnobRect() const;

private:
    QImage m_knobImage, m_backgroundImage, m_foregroundImage, m_leftBarImage, m_rightBarImage;
    QRectF m_currentKnobRect;
    QRectF m_barRect;
};

// A slider drawn by a VQX3SliderCell; any change repaints the whole slider.
class VQX3ConfigurableScroller : public QSlider {
    Q_OBJECT
public:
    VQX3ConfigurableScroller(const QImage& knobImage, const QImage& backgroundImage, const QImage& foregroundImage,
                             const QImage& leftBarImage, const QImage& rightBarImage, QWidget* parent = nullptr);
    ~VQX3ConfigurableScroller() override;
    VQX3SliderCell* cell() const { return m_cell; }
    // Where the knob goes for the current value.
    QRectF knobRect() const;
    VQX3SliderCell::Drawn lastDrawn() const { return m_lastDrawn; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VQX3SliderCell* m_cell;
    VQX3SliderCell::Drawn m_lastDrawn;
};

// The volume-style cell: a knob picture over an 8-point bar in two theme colours
// (the level over the background), laid out in the bounds it is drawn in.
class VQX3CustomSliderCell {
public:
    struct Range {
        double minimum = 0;
        double maximum = 0;
        double value = 0;
    };

    QString knobImageName() const { return m_knobImageName; }
    // Loads the picture; a name without a picture leaves no knob.
    void setKnobImageName(const QString& name);
    QImage knobImage() const { return m_knobImage; }
    QString volumeColorName() const { return m_volumeColorName; }
    void setVolumeColorName(const QString& name) { m_volumeColorName = name; }
    QString backgroundColorName() const { return m_backgroundColorName; }
    void setBackgroundColorName(const QString& name) { m_backgroundColorName = name; }

    // The knob: centred on the track at the clamped value. A range without width puts it
    // at the track's start.
    QRectF knobRect(const QRectF& bounds, const Range& range) const;
    // The coloured part of the bar, from the unclamped value.
    QRectF fillRect(const QRectF& bounds, const Range& range) const;
    QRectF barRect(const QRectF& bounds) const;
    void draw(QPainter& painter, const QRectF& bounds, const Range& range) const;

private:
    QImage m_knobImage;
    QString m_knobImageName;
    QString m_volumeColorName, m_backgroundColorName;
};

// The slider of the device settings that holds a VQX3CustomSliderCell.
class VQX3DeviceSettingsSlider : public QSlider {
    Q_OBJECT
public:
    explicit VQX3DeviceSettingsSlider(QWidget* parent = nullptr);
    VQX3CustomSliderCell& cell() { return m_cell; }
    QString knobImageName() const { return m_cell.knobImageName(); }
    void setKnobImageName(const QString& name);
    QImage knobImage() const { return m_cell.knobImage(); }
    QString volumeColorName() const { return m_cell.volumeColorName(); }
    void setVolumeColorName(const QString& name) { m_cell.setVolumeColorName(name); }
    QString backgroundColorName() const { return m_cell.backgroundColorName(); }
    void setBackgroundColorName(const QString& name) { m_cell.setBackgroundColorName(name); }

    QRectF knobRect() const { return m_cell.knobRect(rect(), range()); }
    QRectF fillRect() const { return m_cell.fillRect(rect(), range()); }
    QRectF barRect() const { return m_cell.barRect(rect()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VQX3CustomSliderCell::Range range() const { return {double(minimum()), double(maximum()), double(value())}; }

    VQX3CustomSliderCell m_cell;
};

// A scroll bar that draws only a narrow rounded knob.
class VQX3RoundKnobScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit VQX3RoundKnobScroller(QWidget* parent = nullptr);
    QColor knobColor() const { return m_knobColor; }
    void setKnobColor(const QColor& color) { m_knobColor = color; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    double knobWidth() const { return m_knobWidth; }
    void setKnobWidth(double width) { m_knobWidth = width; }
    // The style's knob narrowed to knobWidth about its middle.
    QRectF knobFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_knobColor;
    double m_cornerRadius = 0;
    double m_knobWidth = 0;
};

// A scroll bar with a clear background and a thin pill-shaped knob (8 high, radius 4).
// Without a knob colour the knob is clear too.
class VQX3BackgroundlessScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit VQX3BackgroundlessScroller(QWidget* parent = nullptr);
    QColor knobColor() const { return m_knobColor; }
    void setKnobColor(const QColor& color) { m_knobColor = color; }
    QRectF knobFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_knobColor;
};
