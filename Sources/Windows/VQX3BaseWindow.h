#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

inline const QString VQX3AutomationConferenceWindowLeftPanelContainerIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowLeftPanelContainerIdentifier");
inline const QString VQX3AutomationConferenceWindowRightPanelContainerIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowRightPanelContainerIdentifier");
inline const QString VQX3AutomationConferenceWindowToggleRosterButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowToggleRosterButtonIdentifier");

// A top-level window with a counted dimming shade: every request adds one count and
// every dismissal takes one away; the shade stays while a request is outstanding.
class VQX3BaseWindow : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3BaseWindow");

    explicit VQX3BaseWindow(QWidget* parent = nullptr);

    QWidget* requestShadeView();
    // With the flag a newly made shade swallows mouse clicks.
    QWidget* requestShadeViewConsumingMouseEvents(bool consumeMouseEvents);
    void dismissShadeView();
    qint64 shadeRequestCount() const { return m_shadeCount; }
    qint64 shadeViewCounter() const { return m_shadeCount; }
    void setShadeViewCounter(qint64 count) { m_shadeCount = std::max<qint64>(0, count); }
    QWidget* shadeView() const { return m_shade; }
    void setShadeView(QWidget* shade) { m_shade = shade; }
    bool isShaded() const { return m_shade != nullptr; }
    // Shades only the main content area: the window's controller installs what does it
    // (the main window's controller); for other windows nothing happens.
    virtual void requestContentShadeView();
    virtual void dismissContentShadeView();
    void setContentShadeHandlers(std::function<void()> request, std::function<void()> dismiss);
    // Run when the window becomes the key window (also for an overlay laid over it).
    virtual void becomeKeyWindow() {}

    // The window that a headset alert glues to a window, or nullptr. The alert
    // handler installs it when it is made; before that no alert can be glued.
    using GluedWindowLookup = std::function<QWidget*(const QWidget* window)>;
    static void setGluedWindowLookup(GluedWindowLookup lookup);
    static QWidget* windowGluedTo(const QWidget* window);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    qint64 m_shadeCount = 0;
    QPointer<QWidget> m_shade;
    std::function<void()> m_requestContentShade;
    std::function<void()> m_dismissContentShade;
};

class QAbstractButton;
class QHBoxLayout;
class ObserverToken;
class VQX3AutocompressingView;
class VQX3ContainerView;
class VQX3ToggleButton;

// Told of the conference window's roster toggle.
class VQX3ConferenceWindowDelegate {
public:
    virtual ~VQX3ConferenceWindowDelegate() = default;
    virtual void toggleRosterButtonClicked(QAbstractButton* sender) = 0;
};

// A window that shows one conference call; alerts for that call pick it by call id.
// Two panels side by side: the left one (the roster side) a container 300 wide while it
// holds a view and 0 while empty, the right one (a component) taking the rest and
// compressed to 0 while empty; the roster toggle sits on the border between them. The user cannot close it: only
// its controller does.
class VQX3ConferenceWindow : public VQX3BaseWindow {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceWindow");
    static constexpr int LeftPanelWidth = 300;
    static constexpr int LeftPanelMinHeight = 300;
    static constexpr int RightPanelMinHeight = 250;
    static constexpr QSize InitialSize{300, 610};

    explicit VQX3ConferenceWindow(qint64 conferenceCallId, QWidget* parent = nullptr);
    ~VQX3ConferenceWindow() override;
    qint64 conferenceCallId() const { return m_callId; }
    void setConferenceCallId(qint64 callId) { m_callId = callId; }

    VQX3ContainerView* leftPanel() const { return m_leftPanel; }
    VQX3AutocompressingView* rightPanel() const { return m_rightPanel; }
    VQX3ToggleButton* toggleRosterButton() const { return m_toggleRosterButton; }
    VQX3ConferenceWindowDelegate* controlDelegate() const { return m_controlDelegate; }
    void setControlDelegate(VQX3ConferenceWindowDelegate* delegate) { m_controlDelegate = delegate; }
    // The roster toggle's action: the control delegate hears of it.
    void toggleRosterButtonClicked(QAbstractButton* sender);
    // Shows a view in a panel (the panel's only view) or empties it with nullptr; the
    // earlier view is taken out, not destroyed.
    void setLeftPanelView(QWidget* view);
    void setRightPanelView(QWidget* view);
    QWidget* leftPanelView() const { return m_leftView; }
    QWidget* rightPanelView() const { return m_rightView; }
    // Lets the next close through (the controller's own close).
    void setClosingAllowed(bool allowed) { m_closingAllowed = allowed; }
    // Lays the panels out at once (the window's size as it is): the panels' size rules
    // are brought up to date and the layout runs.
    void layoutPanels();
    // A headset alert glued to this window locks its title-bar buttons, resizing and
    // moving while it stands; values of the wrong kind, or another window's, change
    // nothing.
    void onWindowLockedByAlertChange(const QVariantMap& userInfo);
    bool isLockedByAlert() const { return m_locked; }
    // The glued alert stays above the window and keeps the keyboard.
    void becomeKeyWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void takeOut(QWidget* panel, QPointer<QWidget>& slot);
    void placeToggle();

    qint64 m_callId;
    VQX3ContainerView* m_leftPanel = nullptr;
    VQX3AutocompressingView* m_rightPanel = nullptr;
    VQX3ToggleButton* m_toggleRosterButton = nullptr;
    QPointer<QWidget> m_leftView;
    QPointer<QWidget> m_rightView;
    VQX3ConferenceWindowDelegate* m_controlDelegate = nullptr;
    bool m_closingAllowed = false;
    bool m_locked = false;
    std::unique_ptr<ObserverToken> m_lockObserver;
};
