#pragma once

#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QPointer>
#include <QWidget>

inline const QString VQX3AutomationOverlayWindowIdentifier = QStringLiteral("VQX3AutomationOverlayWindowIdentifier");

// A borderless, transparent window laid over another window's area, with a practically
// invisible view that swallows the mouse, so that the window beneath cannot be used
// while an alert sits over it. It is a window of the window beneath, so it stays above
// it; the caller shows the alert in it and calls remove() once the alert has gone.
class VQX3OverlayWindow : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3OverlayWindow");

    // The frame has the origin of the window's frame and the size of its content.
    explicit VQX3OverlayWindow(QWidget* windowBeneath);
    ~VQX3OverlayWindow() override;

    VQX3LineView* overlayView() const { return m_overlayView; }
    QWidget* windowBeneath() const { return m_windowBeneath; }
    void setWindowBeneath(QWidget* window) { m_windowBeneath = window; }
    // Takes the shading view away and leaves the window it was attached to.
    void remove();
    bool canBecomeKeyWindow() const { return true; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Becoming key also runs the key handling of the window beneath.
    void changeEvent(QEvent* event) override;

private:
    QPointer<VQX3LineView> m_overlayView;
    QPointer<QWidget> m_windowBeneath;
};
