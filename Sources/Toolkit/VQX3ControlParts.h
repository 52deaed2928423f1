#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

// Two small drawn parts the controls are made of: an image view (centred, scaled down
// to fit, with an opacity) and a one-line text label that truncates at the tail.

// How an image of a control meets the rectangle it is drawn in (the platform's values):
// shrunk to fit when larger, stretched over both axes, left at its own size, or fitted
// up or down keeping its proportions. Any other value is treated as shrinking.
namespace VQX3ImageScaling {
inline constexpr unsigned ProportionallyDown = 0;
inline constexpr unsigned AxesIndependently = 1;
inline constexpr unsigned None = 2;
inline constexpr unsigned ProportionallyUpOrDown = 3;
// The size the image is drawn at in an area of that size.
QSizeF scaledSize(const QSizeF& image, const QSizeF& area, unsigned scaling);
} // namespace VQX3ImageScaling

class VQX3ImageView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3ImageView(QWidget* parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    // Without scaling the image is drawn at its own size, centred (and clipped).
    bool scalesDown() const { return m_scalesDown; }
    void setScalesDown(bool scales) {
        m_scalesDown = scales;
        m_imageScaling = scales ? VQX3ImageScaling::ProportionallyDown : VQX3ImageScaling::None;
        update();
    }
    // The platform's image scalings; setting one replaces scalesDown.
    unsigned imageScaling() const { return m_imageScaling; }
    void setImageScaling(unsigned scaling);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    double m_opacity = 1.0;
    bool m_scalesDown = true;
    unsigned m_imageScaling = 0;
};

class VQX3TextLabel : public QWidget {
    Q_OBJECT
public:
    explicit VQX3TextLabel(const QString& text = QString(), QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool underlined() const { return m_underlined; }
    void setUnderlined(bool underlined);
    // The text as drawn in the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_textColor;
    QColor m_backgroundColor;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_underlined = false;
};

// How a hover button draws its image and title. The default cell keeps the button's
// own layout and its title in the state's colour (a disabled title in the button's
// disabled colour).
class VQX3ButtonCell {
public:
    virtual ~VQX3ButtonCell() = default;
    // The title and colour to draw; by default the given ones stay.
    virtual void titleToDraw(bool enabled, QString* title, QColor* color) const;
    // Moves the image and title rectangles the button chose in its frame; an empty
    // image rectangle draws no image.
    virtual void placeImageAndTitle(const QRectF& frame, double titleHeight, QRectF* imageRect, QRectF* titleRect,
                                    Qt::Alignment* titleAlignment) const;
    // The size image and title take; an invalid size keeps the button's own.
    virtual QSize contentSize(const QSize& image, const QSize& title) const;
};

// The image on top (1 point from the top edge), the title centred along the bottom.
class VQX3ImageTextButtonCell : public VQX3ButtonCell {
public:
    void placeImageAndTitle(const QRectF& frame, double titleHeight, QRectF* imageRect, QRectF* titleRect,
                            Qt::Alignment* titleAlignment) const override;
    QSize contentSize(const QSize& image, const QSize& title) const override;
};

// No image; the title 1 point higher than the button would put it.
class VQX3RoundedButtonCell : public VQX3ButtonCell {
public:
    void placeImageAndTitle(const QRectF& frame, double titleHeight, QRectF* imageRect, QRectF* titleRect,
                            Qt::Alignment* titleAlignment) const override;
};
