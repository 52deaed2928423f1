#pragma once

#include "Sources/Windows/VQX3BaseWindow.h"

#include "Sources/Toolkit/VQX3MouseViews.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class ObserverToken;
class QScreen;

// The main window: its first frame, its size bound to the visible area of its screen,
// no drop shadow, moved by dragging its background, its reaction to a glued headset
// alert locking it, and the keyboard focus of that alert whenever the window is activated.
class VQX3MainWindow : public VQX3BaseWindow {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MainWindow");
    // The first frame in points, origin at the bottom left of the screen.
    inline static const QRectF InitialFrame = QRectF(100, 100, 350, 466);
    inline static const QSizeF MinimumSize = QSizeF(330, 166);

    explicit VQX3MainWindow(QWidget* parent = nullptr);
    ~VQX3MainWindow() override;

    // The look once the content is in place: background and the size bound.
    void awakeFromNib();
    // Binds the content's maximum size to the visible frame of the window's screen;
    // called again whenever the window moves to another screen. Without a screen
    // for the frame the bound stays as it was, so the window never collapses.
    void setWindowMaxSize();
    // The widest the content can be laid out (its parts at their widest); the window is
    // no wider, within the screen's bound. QWIDGETSIZE_MAX for no limit of its own.
    void setContentMaximumWidth(int width);
    int contentMaximumWidth() const { return m_contentMaximumWidth; }
    // The visible frames' index for a rectangle: the first that contains it, else the
    // largest overlap (the earlier one on a tie); none without overlap.
    static std::optional<qsizetype> screenContainingFrame(const QList<QRectF>& visibleFrames, const QRectF& frame);
    static QScreen* screenContainingFrame(const QRectF& frame);
    // Whether a glued alert has locked the title-bar buttons and moving.
    bool isLockedByAlert() const { return m_locked; }
    void onWindowLockedByAlertChange(const QVariantMap& userInfo);
    void becomeKeyWindow() override;

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // A left press on the background (no control took it) moves the window, unless an
    // alert has locked it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<ObserverToken> m_lockObserver;
    VQX3WindowDragger m_dragger;
    QScreen* m_screen = nullptr;
    QSize m_screenBound;
    int m_contentMaximumWidth = QWIDGETSIZE_MAX;
    bool m_locked = false;
};
