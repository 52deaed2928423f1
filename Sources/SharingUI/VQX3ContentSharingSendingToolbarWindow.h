#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class VQX3HoverButton;
class VQX3RemoteControlBarView;
class VQX3RemoteControlPresenterView;
class VQX3RoundCornersView;

inline const QString VQX3AutomationContentSharingToolbarIdentifier =
    QStringLiteral("VQX3AutomationContentSharingToolbarIdentifier");
inline const QString VQX3AutomationContentSharingChangeScreenPopoverIdentifier =
    QStringLiteral("VQX3AutomationContentSharingChangeScreenPopoverIdentifier");
inline const QString VQX3AutomationContentSharingColorPickerIdentifier =
    QStringLiteral("VQX3AutomationContentSharingColorPickerIdentifier");
inline const QString VQX3AutomationContentSharingColorIdentifier =
    QStringLiteral("VQX3AutomationContentSharingColorIdentifier");
inline const QString VQX3AutomationContentSharingDrawingButtonIdentifier =
    QStringLiteral("VQX3AutomationContentSharingDrawingButtonIdentifier");
inline const QString VQX3AutomationContentSharingMarkerButtonIdentifier =
    QStringLiteral("VQX3AutomationContentSharingMarkerButtonIdentifier");
inline const QString VQX3AutomationContentSharingColorPaletteButtonIdentifier =
    QStringLiteral("VQX3AutomationContentSharingColorPaletteButtonIdentifier");
inline const QString VQX3AutomationContentSharingChangeScreenButtonIdentifier =
    QStringLiteral("VQX3AutomationContentSharingChangeScreenButtonIdentifier");
inline const QString VQX3AutomationContentSharingPointerButtonIdentifier =
    QStringLiteral("VQX3AutomationContentSharingPointerButtonIdentifier");
inline const QString VQX3AutomationContentSharingPauseButtonIdentifier =
    QStringLiteral("VQX3AutomationContentSharingPauseButtonIdentifier");
inline const QString VQX3AutomationContentSharingStopSharingButtonIdentifier =
    QStringLiteral("VQX3AutomationContentSharingStopSharingButtonIdentifier");

// Told when the pointer leaves the toolbar window (the sharing window controller arms
// its hide timer again).
class VQX3ContentSharingSendingToolbarWindowDelegate {
public:
    virtual ~VQX3ContentSharingSendingToolbarWindowDelegate() = default;
    virtual void mouseExited() = 0;
};

// The presenter's floating toolbar window: the strip of seven toggles (pen, pointer, pen
// colour, change of screen, giving control, pause or resume, stop) over the
// remote-control bar that names the controller and takes control back. Its controller
// (VQX3ContentSharingSendingToolbarWindowController) acts on the buttons. Dragging its
// background moves a shared region.
class VQX3ContentSharingSendingToolbarWindow : public QWidget {
    Q_OBJECT
    // How far the strip and its bar are slid out of the window: 0 shown, -42 out at the
    // top (the toolbar inside the shared frame), 42 out at the bottom.
    Q_PROPERTY(int stripOffset READ stripOffset WRITE setStripOffset)

public:
    inline static const QString ClassName = QStringLiteral("VQX3ContentSharingSendingToolbarWindow");

    explicit VQX3ContentSharingSendingToolbarWindow(QWidget* parent = nullptr);

    std::weak_ptr<VQX3ContentSharingSendingToolbarWindowDelegate> toolbarWindowDelegate() const {
        return m_toolbarWindowDelegate;
    }
    void setToolbarWindowDelegate(std::weak_ptr<VQX3ContentSharingSendingToolbarWindowDelegate> delegate) {
        m_toolbarWindowDelegate = std::move(delegate);
    }

    VQX3RoundCornersView* mainView() const { return m_mainView; }
    VQX3HoverButton* drawingButton() const { return m_drawingButton; }
    VQX3HoverButton* markerButton() const { return m_markerButton; }
    VQX3HoverButton* colorPalletteButton() const { return m_colorPalletteButton; }
    VQX3HoverButton* changeScreenButton() const { return m_changeScreenButton; }
    VQX3HoverButton* remoteControlButton() const { return m_remoteControlButton; }
    VQX3HoverButton* pauseButton() const { return m_pauseButton; }
    VQX3HoverButton* stopSharingButton() const { return m_stopSharingButton; }
    QWidget* colorPalletBackgroundView() const { return m_colorPalletBackgroundView; }
    QWidget* separatorView1() const { return m_separatorView1; }
    QWidget* separatorView2() const { return m_separatorView2; }
    VQX3RemoteControlBarView* remoteControlBarView() const { return m_remoteControlBarView; }
    VQX3RemoteControlPresenterView* remoteControlPresenterView() const { return m_remoteControlPresenterView; }
    QPushButton* endRemoteControlButton() const { return m_endRemoteControl; }
    QLabel* remoteControlLabel() const { return m_remoteControlLabel; }
    // The pointer is over the toolbar window.
    bool mouseEntered() const { return m_mouseEntered; }

    // The pause button shows the paused state (after the sharing reported it).
    void updatePauseButtonsForPausedSharing(bool paused);
    // The grant-control button is enabled (the sharing window controller may disable it).
    void disableUnusedButtons();
    void setRemoteControlBar(bool shown, const QString& controllerName);
    // The swatch behind the colour button takes the colour.
    void setColor(const QColor& colour);
    QColor pickedColor() const { return m_pickedColor; }
    // Above the frame the strip's top corners are round, inside it its bottom ones.
    void setToolbarInTopPosition(bool top);
    // Shows only the strip and the bar (for a desktop that does not composite windows).
    void setShaped(bool shaped);
    // Region sharing: the toolbar can be dragged, and moves the frame with it.
    void setMovable(bool movable) { m_movable = movable; }
    int stripOffset() const { return m_stripOffset; }
    void setStripOffset(int offset);
    // Slides the strip to the offset over the duration, then runs the completion (which
    // does not run when another slide replaces this one).
    void slideStripTo(int offset, int durationMs, std::function<void()> completion = {});

    // The picture and tooltip of a toggle while off ("-n", hover "-h") and on ("-a").
    static void setPictures(VQX3HoverButton* button, const QString& stem);
    static void setToggleTooltip(VQX3HoverButton* button, const QString& tooltip);

signals:
    void endRemoteControlRequested();
    void dragged(const QPoint& delta);
    void dragFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The steps of the construction: the swatch and the seven buttons with their
    // separators, the remote-control bar, and their places.
    VQX3HoverButton* setupToolbarButtonWithNormalImage(const QString& identifier, const QString& pictures,
                                                       const QString& tooltip);
    QWidget* setupSeparatorView();
    void setupRemoteControlPresenterView();
    void setupConstraints();
    void updateShape();
    void placeColorSwatch();
    void layoutStrip();

    std::weak_ptr<VQX3ContentSharingSendingToolbarWindowDelegate> m_toolbarWindowDelegate;
    VQX3RoundCornersView* m_mainView = nullptr;
    VQX3HoverButton* m_drawingButton = nullptr;
    VQX3HoverButton* m_markerButton = nullptr;
    VQX3HoverButton* m_colorPalletteButton = nullptr;
    VQX3HoverButton* m_changeScreenButton = nullptr;
    VQX3HoverButton* m_remoteControlButton = nullptr;
    VQX3HoverButton* m_pauseButton = nullptr;
    VQX3HoverButton* m_stopSharingButton = nullptr;
    QWidget* m_colorPalletBackgroundView = nullptr;
    QWidget* m_separatorView1 = nullptr;
    QWidget* m_separatorView2 = nullptr;
    VQX3RemoteControlBarView* m_remoteControlBarView = nullptr;
    VQX3RemoteControlPresenterView* m_remoteControlPresenterView = nullptr;
    QLabel* m_remoteControlLabel = nullptr;
    QPushButton* m_endRemoteControl = nullptr;
    QColor m_pickedColor;
    bool m_shaped = false;
    bool m_tabPressed = false;
    QPoint m_dragStart;
    bool m_dragging = false;
    bool m_movable = false;
    bool m_mouseEntered = false;
    int m_stripOffset = 0;
    QPointer<QPropertyAnimation> m_slide;
};
