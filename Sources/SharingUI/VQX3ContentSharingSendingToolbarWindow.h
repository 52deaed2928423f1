#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "Sources/CollaborationUI/VQX3WhiteboardToolsColorView.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListMenuWindow.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListViewController.h"

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class VQX3Collaboration;
class VQX3HoverButton;
class VQX3Popover;
class VQX3RoundCornersView;
class VQX3RemoteControlPresenterView;
class QWindow;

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

// The presenter's floating toolbar: pen, pointer, pen colour, change of screen, giving
// control, pause or resume and stop, over the remote-control bar that names the
// controller and takes control back. Dragging its background moves a shared region.
class VQX3ContentSharingSendingToolbarWindow : public QWidget, public VQX3WhiteboardToolsColorViewDelegate {
    Q_OBJECT
    // How far the strip and its bar are slid out of the window: 0 shown, -42 out at the
    // top (the toolbar inside the shared frame), 42 out at the bottom.
    Q_PROPERTY(int stripOffset READ stripOffset WRITE setStripOffset)

public:
    inline static const QString ClassName = QStringLiteral("VQX3ContentSharingSendingToolbarWindow");

    explicit VQX3ContentSharingSendingToolbarWindow(std::shared_ptr<VQX3Collaboration> collaboration,
                                                    QWidget* parent = nullptr);
    ~VQX3ContentSharingSendingToolbarWindow() override;

    VQX3HoverButton* penButton() const { return m_pen; }
    VQX3HoverButton* pointerButton() const { return m_pointer; }
    VQX3HoverButton* colorButton() const { return m_color; }
    VQX3HoverButton* changeScreenButton() const { return m_changeScreen; }
    VQX3HoverButton* remoteControlButton() const { return m_remoteControl; }
    VQX3HoverButton* pauseButton() const { return m_pause; }
    VQX3HoverButton* stopButton() const { return m_stop; }
    QPushButton* endRemoteControlButton() const { return m_endRemoteControl; }
    QLabel* remoteControlLabel() const { return m_remoteControlLabel; }
    VQX3RemoteControlPresenterView* remoteControlPresenterView() const { return m_remoteControlPresenterView; }

    // The pause button shows the paused state (after the sharing reported it).
    void updatePauseButtonsForPausedSharing(bool paused);
    void setRemoteControlBar(bool shown, const QString& controllerName);
    void setColor(const QColor& colour);
    QColor pickedColor() const { return m_pickedColor; }
    QWidget* colorPalletBackgroundView() const { return m_colorPalletBackgroundView; }
    void closeColorPickerPopover();
    // Where the colour popover hangs from, in the colour button's coordinates.
    QRectF colorPickerAnchor() const;
    // Above the frame the strip's top corners are round, inside it its bottom ones.
    void setToolbarInTopPosition(bool top);
    VQX3RoundCornersView* stripView() const { return m_strip; }
    // The pen-colour popover, made once: sixteen swatches with the mark on the one picked.
    VQX3Popover* colorPickerPopover() const { return m_colorPickerPopover; }
    QWidget* colorIndicator() const { return m_colorIndicator; }
    // A swatch was picked: the pen's next stroke takes its colour.
    void setPickedColor(const QColor& color) override;
    // Shows only the strip and the bar (for a desktop that does not composite windows).
    void setShaped(bool shaped);
    // Region sharing: the toolbar can be dragged, and moves the frame with it.
    void setMovable(bool movable) { m_movable = movable; }
    int stripOffset() const { return m_stripOffset; }
    void setStripOffset(int offset);
    // Slides the strip to the offset over the duration, then runs the completion (which
    // does not run when another slide replaces this one).
    void slideStripTo(int offset, int durationMs, std::function<void()> completion = {});
    // The pointer is over the toolbar.
    bool isPointerInside() const { return m_pointerInside; }
    // The grant list and its window, made anew at each opening and kept until the next.
    VQX3RemoteControlParticipantListViewController* remoteControlMenuViewController() const {
        return m_remoteControlMenuViewController;
    }
    VQX3RemoteControlParticipantListMenuWindow* remoteControlMenuWindow() const { return m_remoteControlMenuWindow; }
    // Orders the grant list out and turns its button off.
    void closeAndReleaseParticipantListMenuWindow();

signals:
    void pointerEntered();
    void pointerExited();
    void penToggled(bool on);
    void pointerToggled(bool on);
    void colorChosen(const QColor& colour);
    void pauseRequested();
    void resumeRequested();
    void stopRequested();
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
    // The constructor's steps: the strip's buttons, their order with the separators, the
    // remote-control bar, and the buttons' actions.
    void makeButtons();
    void layOutStripButtons(QHBoxLayout* row);
    void makeRemoteControlBar();
    void connectButtons();
    VQX3HoverButton* addButton(const QString& identifier, const QString& tooltip, const QString& pictures);
    static void setPictures(VQX3HoverButton* button, const QString& stem);
    static void setToggleTooltip(VQX3HoverButton* button, const QString& tooltip);
    void updateShape();
    void placeColorSwatch();
    // The button actions of the colour, change-screen and grant-control buttons: each
    // opens its popover, or closes it when it is open.
    void createColorPickerPopover();
    void colorSelected();
    void changeScreen();
    void remoteControlAction();
    // The grant list closes when it loses the keyboard, when another window takes it and
    // when the application is left.
    void setupNotifications();
    void didResignKey(QWindow* window);
    void applicationDidResignActiveNotification();
    void windowDidBecomeKeyNotification(QWindow* window);
    void layoutStrip();

    std::shared_ptr<VQX3Collaboration> m_collaboration;
    VQX3HoverButton* m_pen = nullptr;
    VQX3HoverButton* m_pointer = nullptr;
    VQX3HoverButton* m_color = nullptr;
    VQX3HoverButton* m_changeScreen = nullptr;
    VQX3HoverButton* m_remoteControl = nullptr;
    VQX3HoverButton* m_pause = nullptr;
    VQX3HoverButton* m_stop = nullptr;
    VQX3RoundCornersView* m_strip = nullptr;
    QWidget* m_colorPalletBackgroundView = nullptr;
    QColor m_pickedColor;
    bool m_shaped = false;
    QWidget* m_remoteControlBar = nullptr;
    VQX3RemoteControlPresenterView* m_remoteControlPresenterView = nullptr;
    QLabel* m_remoteControlLabel = nullptr;
    QPushButton* m_endRemoteControl = nullptr;
    VQX3Popover* m_colorPickerPopover = nullptr;
    QWidget* m_colorIndicator = nullptr;
    // The change-screen popover while it exists (released once closed).
    QPointer<VQX3Popover> m_collaborationMenuWindow;
    QPointer<VQX3RemoteControlParticipantListViewController> m_remoteControlMenuViewController;
    QPointer<VQX3RemoteControlParticipantListMenuWindow> m_remoteControlMenuWindow;
    QPointer<QWindow> m_keyWindow;
    bool m_tabPressed = false;
    bool m_collaborationMenuWindowMade = false;
    QPoint m_dragStart;
    bool m_dragging = false;
    bool m_movable = false;
    bool m_pointerInside = false;
    int m_stripOffset = 0;
    QPointer<QPropertyAnimation> m_slide;
};
