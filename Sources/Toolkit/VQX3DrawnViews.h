#pragma once

#include "VQX3MouseViews.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>

// Views that only draw. Colours come from the theme, by key or as theme colours
// handed over by their owners.

// A filled line or panel; optionally swallows presses, releases and drags.
class VQX3LineView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3LineView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    QString backgroundColorKey() const { return m_backgroundColorKey; }
    // Takes the theme colour of the key and redraws.
    void setBackgroundColorKey(const QString& key);
    bool consumeMouseEvents() const { return m_consumeMouseEvents; }
    void setConsumeMouseEvents(bool consume) { m_consumeMouseEvents = consume; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_consumeMouseEvents = false;
    QColor m_backgroundColor = QColor(Qt::transparent);
    QString m_backgroundColorKey;
};

// A filled circle (an ellipse in a view that is not square).
class VQX3CircleView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3CircleView(const QColor& backgroundColor = QColor(Qt::transparent), QWidget* parent = nullptr);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
};

// A "VQX3NavyBlack" panel with two rounded corners (radius 6): the bottom ones, or the
// top ones while the toolbar sits at the top.
class VQX3RoundCornersView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3RoundCornersView(QWidget* parent = nullptr);
    bool toolbarInTopPosition() const { return m_toolbarInTopPosition; }
    void setToolbarInTopPosition(bool top);
    // The filled rectangle in the view's top-left coordinates: 3 points taller than the
    // view, the extra beyond the edge whose corners stay square.
    static QRectF roundedRect(const QSizeF& size, bool toolbarInTopPosition);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_toolbarInTopPosition = false;
};

// A round image with an optional border; a non-square image is cut to a square first.
class VQX3RoundImageView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3RoundImageView(QWidget* parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    bool allowWindowDragging() const { return m_allowWindowDragging; }
    void setAllowWindowDragging(bool allow) { m_allowWindowDragging = allow; }
    // While window dragging is allowed, a press and drag on the image moves its window.
    bool mouseDownCanMoveWindow() const { return m_allowWindowDragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VQX3WindowDragger m_dragger;
    QImage m_image;
    QColor m_borderColor = QColor(Qt::transparent);
    double m_borderWidth = 0;
    bool m_allowWindowDragging = false;
};

// A panel that blurs what it holds by blurValue (a radius in points; 0 is sharp).
// The saturation is kept for its owners and not applied.
class VQX3BlurView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3BlurView(QWidget* parent = nullptr);
    qint64 blurValue() const { return m_blurValue; }
    void setBlurValue(qint64 value);
    qint64 saturationValue() const { return m_saturationValue; }
    void setSaturationValue(qint64 value) { m_saturationValue = value; }

private:
    qint64 m_blurValue = 0;
    qint64 m_saturationValue = 1;
};
