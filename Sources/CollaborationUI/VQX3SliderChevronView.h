#pragma once

#include <QColor>
#include <QPolygonF>
#include <QWidget>

inline const QString VQX3AutomationSliderChevronViewIdentifier =
    QStringLiteral("VQX3AutomationSliderChevronViewIdentifier");

// The small mark under the toolbar's slider button while the slide strip is open: a
// triangle standing on the bottom edge with its apex at the top.
class VQX3SliderChevronView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize ChevronSize{12, 6};
    explicit VQX3SliderChevronView(QWidget* parent = nullptr);

    QColor chevronColor() const;
    void setChevronColor(const QColor& color);
    // Pure, top-left origin: the corners for a rectangle.
    static QPolygonF triangleForRect(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QColor m_color;
};
