#pragma once

#include "Sources/CollaborationUI/VQX3WhiteboardToolsColorView.h"
#include "Sources/SharingUI/VQX3ContentSharingSendingToolbarWindow.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListMenuWindow.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListViewController.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>

class QWindow;
class VQX3Collaboration;

// What the toolbar asks of the sharing window controller: the pen's canvas and the
// pointer window on or off, the pen's colour for the next stroke, and the paused state.
// Changing the screen, the pointer tool and stopping are the toolbar's own.
class VQX3ContentSharingSendingToolbarWindowControllerDelegate {
public:
    virtual ~VQX3ContentSharingSendingToolbarWindowControllerDelegate() = default;
    virtual void selectDrawingTool() = 0;
    virtual void selectMarkerTool() = 0;
    virtual void changeColor(const QColor& colour) = 0;
    virtual void pauseSharing() = 0;
    virtual void resumeSharing() = 0;
    virtual void changeScreen() {}
    virtual void selectPointerTool() {}
    virtual void stopSharing() {}
};

// The presenter's toolbar: its window, the pen-colour popover (made once), the
// change-screen popover and the grant list (made at each opening), and the actions of
// the seven buttons. Pause, resume and stop reach the content sharing directly.
class VQX3ContentSharingSendingToolbarWindowController : public QObject, public VQX3WhiteboardToolsColorViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContentSharingSendingToolbarWindowController");

    explicit VQX3ContentSharingSendingToolbarWindowController(std::shared_ptr<VQX3Collaboration> collaboration,
                                                              QObject* parent = nullptr);
    ~VQX3ContentSharingSendingToolbarWindowController() override;

    VQX3ContentSharingSendingToolbarWindow* toolbarWindow() const { return m_toolbarWindow; }
    std::weak_ptr<VQX3ContentSharingSendingToolbarWindowControllerDelegate> toolbarDelegate() const {
        return m_toolbarDelegate;
    }
    void setToolbarDelegate(std::weak_ptr<VQX3ContentSharingSendingToolbarWindowControllerDelegate> delegate) {
        m_toolbarDelegate = std::move(delegate);
    }
    std::shared_ptr<VQX3Collaboration> collaboration() const { return m_collaboration; }
    // Closes the toolbar window and what hangs from it.
    void close();

    // The pen-colour popover, made once: sixteen swatches with the mark on the one picked.
    VQX3Popover* colorPickerPopover() const { return m_colorPickerPopover; }
    QWidget* colorIndicator() const { return m_colorIndicator; }
    // Where the colour popover hangs from, in the colour button's coordinates.
    QRectF colorPickerAnchor() const;
    // The change-screen popover while it exists (released once closed).
    VQX3Popover* collaborationMenuWindow() const { return m_collaborationMenuWindow; }
    // The grant list and its window, made anew at each opening and kept until the next.
    VQX3RemoteControlParticipantListViewController* remoteControlMenuViewController() const {
        return m_remoteControlMenuViewController;
    }
    VQX3RemoteControlParticipantListMenuWindow* remoteControlMenuWindow() const { return m_remoteControlMenuWindow; }

    // Closes the colour popover when it is visible (a stroke started).
    void closeColorPickerPopover();

    // The button actions; each button's state is the one its click just gave it.
    void drawingToolSelected();
    void markerToolSelected();
    void colorSelected();
    void changeScreen();
    void remoteControlAction();
    void pauseSharing();
    void stopSharing();

    // A swatch was picked: the pen's next stroke takes its colour; the popover stays.
    void setPickedColor(const QColor& color) override;
    void popoverDidCloseByUserInteraction(VQX3Popover* popover);
    // A click on the toolbar that no button took.
    void mouseDown();
    // Orders the grant list out and turns its button off.
    void closeAndReleaseParticipantListMenuWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The construction's steps.
    void setupConstraints();
    void setupControlsActins();
    void setupNotifications();
    VQX3Popover* createColorPickerPopover();
    // The grant list closes when it loses the keyboard, when another window takes it and
    // when the application is left.
    void didResignKey(QWindow* window);
    void applicationDidResignActiveNotification();
    void windowDidBecomeKeyNotification(QWindow* window);

    std::shared_ptr<VQX3Collaboration> m_collaboration;
    QPointer<VQX3ContentSharingSendingToolbarWindow> m_toolbarWindow;
    std::weak_ptr<VQX3ContentSharingSendingToolbarWindowControllerDelegate> m_toolbarDelegate;
    // Tells the controller of its popovers' closing (popovers hold their delegate weakly).
    std::shared_ptr<VQX3PopoverDelegate> m_popoverDelegate;
    QPointer<VQX3Popover> m_colorPickerPopover;
    QWidget* m_colorIndicator = nullptr;
    QPointer<VQX3Popover> m_collaborationMenuWindow;
    bool m_collaborationMenuWindowMade = false;
    QPointer<VQX3RemoteControlParticipantListViewController> m_remoteControlMenuViewController;
    QPointer<VQX3RemoteControlParticipantListMenuWindow> m_remoteControlMenuWindow;
    QPointer<QWindow> m_keyWindow;
};
