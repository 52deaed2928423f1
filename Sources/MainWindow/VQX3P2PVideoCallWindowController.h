#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

inline const QString VQX3AutomationP2PVideoCallWindowMoreOptionsButtonIdentifier =
    QStringLiteral("VQX3AutomationP2PVideoCallWindowMoreOptionsButtonIdentifier");
inline const QString VQX3AutomationP2PVideoCallWindowTitleLabelIdentifier =
    QStringLiteral("VQX3AutomationP2PVideoCallWindowTitleLabelIdentifier");

class VQX3BaseWindow;
class VQX3CallSession;
class VQX3VideoComponentViewController;
class VQX3P2PVideoCallWindowController;

// What the window's video content does for the call's sharing.
class VQX3P2PVideoCallContent {
public:
    virtual ~VQX3P2PVideoCallContent() = default;
    // Offers the sharing button among the call controls.
    virtual void showCollaborationOptions() = 0;
    // Opens the sharing-type menu.
    virtual void openCollaborationOptions() = 0;
};

// The window of one two-party video call: the call's video as its whole content
// (made by the video layer through the content factory), "Name 0:07" as its title,
// sized to the video's shape until the user sizes it, refusing to close while the call
// is held and turning the call back into an audio call when the user closes it.
class VQX3P2PVideoCallWindowController : public QObject {
public:
    inline static const QString ClassName = QStringLiteral("VQX3P2PVideoCallWindowController");
    // What shows the call's video in the window (the video layer's, installed at
    // launch); without one the window shows the caller's name.
    using ContentFactory = std::function<QWidget*(VQX3P2PVideoCallWindowController& controller,
                                                  const std::shared_ptr<VQX3CallSession>& session, QWidget* window)>;
    static void setContentFactory(ContentFactory factory);
    // The content for a video of width over height r: the smallest size of that shape
    // at least 480 wide and 270 high (16:9 gives 480 x 270); 16:9 for no usable ratio.
    static QSizeF contentSizeForRatio(double ratio);

    VQX3P2PVideoCallWindowController(qint64 callId, std::weak_ptr<VQX3CallSession> session);
    ~VQX3P2PVideoCallWindowController() override;

    qint64 callId() const { return m_callId; }
    QWidget* callWindow() const;
    QWidget* videoContent() const { return m_content; }
    QString windowTitle() const { return m_windowTitle; }
    bool windowSizeAdjusted() const { return m_windowSizeAdjusted; }
    bool closeButtonEnabled() const { return m_closeButtonEnabled; }
    // The call's sharing started or may start: the video offers its sharing button.
    void showCollaborationOptions();
    // Start Sharing from a call menu: the sharing-type menu opens from the video;
    // false when the window shows no video.
    bool openCollaborationOptions();
    // Closes the window for good (the call lost its video or ended).
    void close();
    void updateWindowTitle();
    // The time counter ticked: "Name 0:07" while established, the hold time while held.
    void timeCounterDidChange();
    // Disabled while the call is held (here or by the far end).
    void applyCloseButtonRule();
    void callDidHold(const Notification& notification);
    void callDidUnHold(const Notification& notification);
    // The video's width over height: the window takes that shape, at least 480 x 270,
    // until the user has sized it.
    void videoComponentViewControllerDidChangeVideoViewAspectRatio(VQX3VideoComponentViewController* controller,
                                                                   double ratio);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resizeContent(const QSize& size);
    void subscribeToNotifications();
    // Window managers draw the close button themselves; the reason it is off shows on the window.
    void setCloseButtonEnableState(bool enabled);

    qint64 m_callId = 0;
    std::weak_ptr<VQX3CallSession> m_session;
    std::unique_ptr<VQX3BaseWindow> m_window;
    QPointer<QWidget> m_content;
    QString m_windowTitle;
    bool m_closing = false;
    bool m_resizing = false;
    bool m_windowSizeAdjusted = false;
    bool m_closeButtonEnabled = true;
    std::vector<ObserverToken> m_tokens;
};
