#pragma once

#include "VQX3Popover.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <memory>

class VQX3ImageView;
class VQX3MouseDownMonitor;

// A popover that a button opens and closes: it also closes on a press anywhere in the
// anchor's window outside the anchor, the popover and one extra area the owner names.
// The press monitor exists only while the popover is shown. Presses in other
// applications are not visible here; the application's deactivation closes it instead.
class VQX3ToggledPopover : public VQX3Popover {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ToggledPopover");

    explicit VQX3ToggledPopover(quint64 styleMask = 0);
    ~VQX3ToggledPopover() override;

    using VQX3Popover::showRelativeToRect;
    void showRelativeToRect(const QRectF& rect, QWidget* view) override;
    void close() override;
    void applicationDidResignActiveNotification() override;

    void addEventMonitors();
    void removeEventMonitors();
    bool hasEventMonitors() const { return m_eventMonitor != nullptr; }
    // The pointer is in Qt's global coordinates.
    void onMouseDown(const QPoint& globalPosition);

    // In the content view's coordinates; may reach beyond the popover's window.
    QRectF additionalNonClosingArea() const { return m_additionalNonClosingArea; }
    void setAdditionalNonClosingArea(const QRectF& area) { m_additionalNonClosingArea = area; }

private:
    std::unique_ptr<VQX3MouseDownMonitor> m_eventMonitor;
    QRectF m_additionalNonClosingArea;
};

// A static speech bubble: a rounded body in a background colour with an arrow picture
// above its left part.
class VQX3DecoratedView : public QWidget {
    Q_OBJECT
public:
    // "VQX3OffWhite", no arrow, radius 5.
    explicit VQX3DecoratedView(QWidget* parent = nullptr);
    VQX3DecoratedView(const QColor& backgroundColor, const QImage& arrowImage, double cornerRadius,
                      QWidget* parent = nullptr);
    // "VQX3OffWhite", the "bubble-view-triangle-arrow" picture, radius 5.
    static VQX3DecoratedView* bubbleView(QWidget* parent = nullptr);

    // The body; put the bubble's content in it.
    QWidget* containerView() const { return m_containerView; }
    VQX3ImageView* arrowView() const { return m_arrowView; }
    QColor backgroundColor() const { return m_backgroundColor; }
    double cornerRadius() const { return m_cornerRadius; }

private:
    QWidget* m_containerView = nullptr;
    VQX3ImageView* m_arrowView = nullptr;
    QColor m_backgroundColor;
    double m_cornerRadius = 5;
};
