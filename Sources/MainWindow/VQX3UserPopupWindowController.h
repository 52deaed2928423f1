#pragma once

#include "VQX3UserPopupViewController.h"

#include <QObject>
#include <QPointer>

#include <memory>

class VQX3IncomingCallFeaturesMenuDelegate;
class VQX3UserPopupWindow;

// Holds the user popup's window and its controller for as long as the dashboard that
// made them: the popup is shown and hidden many times, never rebuilt. It hides the
// window when the window stops being the active one.
class VQX3UserPopupWindowController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserPopupWindowController");

    // The window is a child window of the host's.
    VQX3UserPopupWindowController(std::shared_ptr<VQX3MainWindowSession> session,
                                  std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> callFeatureMenuDelegate,
                                  VQX3UserPopupViewController::PresenceManagerSource presenceManager, QWidget* host);
    ~VQX3UserPopupWindowController() override;

    VQX3UserPopupViewController* userPopupViewController() const { return m_userPopupViewController; }
    VQX3UserPopupWindow* userPopupWindow() const { return m_userPopupWindow; }
    // Opens with its top-left corner at the point of the screen, optionally with the
    // keyboard focus in the note.
    void showAt(const QPoint& globalTopLeft, bool focusNote = false);
    void windowDidResignKey(QWidget* window);
    void cleanup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<VQX3UserPopupWindow> m_userPopupWindow;
    QPointer<VQX3UserPopupViewController> m_userPopupViewController;
};
