#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <functional>

inline const QString VQX3AutomationClientMainContentShadeViewIdentifier =
    QStringLiteral("VQX3AutomationClientMainContentShadeViewIdentifier");
inline const QString VQX3AutomationClientMainTitleBarViewIdentifier =
    QStringLiteral("VQX3AutomationClientMainTitleBarViewIdentifier");
inline const QString VQX3AutomationClientMainTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationClientMainTitleTextFieldIdentifier");
inline const QString VQX3AutomationMainWindowDebugButtonIdentifier =
    QStringLiteral("VQX3AutomationMainWindowDebugButtonIdentifier");
inline const QString VQX3AutomationMainWindowSettingsButton = QStringLiteral("VQX3AutomationMainWindowSettingsButton");
inline const QString VQX3AutomationClientMainViewIdentifier = QStringLiteral("VQX3AutomationClientMainViewIdentifier");

class QHBoxLayout;
class QAbstractAnimation;
class QVariantAnimation;
class QVBoxLayout;
class VQX3HoverButton;
class VQX3TextLabel;
class VQX3ToggleButton;

inline const QString VQX3MainWindowDidEnterFullModeNotification =
    QStringLiteral("VQX3MainWindowDidEnterFullModeNotification");
inline const QString VQX3MainWindowDidEnterCompactModeNotification =
    QStringLiteral("VQX3MainWindowDidEnterCompactModeNotification");

// Whether the main window shows its data area (full) or only its bars (compact); unset
// until the first switch.
enum class VQX3ClientViewMode : int { Unset = -1, Compact = 0, Full = 1 };

// The view of the main window beside the call-features panel: the title bar (name,
// settings and debug buttons), the dashboard strip, the status bar, the tab bar at the
// left of the content toolbar and the data area, then the call stack and the bottom
// bar. The data area is expanded or compact; its height and width can be locked
// (counted) while bars around it change size, and a shade can cover the toolbar and
// the data area.
class VQX3ClientMainViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ClientMainViewController");
    inline static constexpr int TitleBarHeight = 30;
    inline static constexpr int DataMinimumWidth = 330;
    inline static constexpr int DataMaximumWidth = 450;
    // Expand and compact take this long; the bars' other changes the desktop's usual time.
    inline static constexpr int ModeAnimationDuration = 300;
    inline static constexpr int DefaultAnimationDuration = 250;
    inline static constexpr int StatusBarShownHeight = 34;
    inline static constexpr int UserDashboardHeight = 91;
    inline static constexpr int UserDashboardMessageSearchHeight = 65;

    // Where the places end, whatever animation brings them there.
    static constexpr int statusBarHeightFor(bool shown) { return shown ? StatusBarShownHeight : 0; }
    static constexpr int userDashboardHeightFor(bool searchingMessages) {
        return searchingMessages ? UserDashboardMessageSearchHeight : UserDashboardHeight;
    }
    // The data area's height at the end of a switch: the height kept for the expanded
    // form, none in the compact one.
    static int dataHeightForMode(VQX3ClientViewMode mode, float lastContentHeightInExpandMode) {
        return mode == VQX3ClientViewMode::Compact ? 0 : static_cast<int>(lastContentHeightInExpandMode);
    }

    explicit VQX3ClientMainViewController(QWidget* parent = nullptr);
    ~VQX3ClientMainViewController() override;

    QWidget* titleBarView() const { return m_titleBarView; }
    QWidget* statusBarContainer() const { return m_statusBarContainer; }
    QWidget* userDashboardContainer() const { return m_userDashboardContainer; }
    QWidget* tabBarContainer() const { return m_tabBarContainer; }
    QWidget* dialBarContainer() const { return m_dialBarContainer; }
    QWidget* dataContainer() const { return m_dataContainer; }
    QWidget* callStackContainer() const { return m_callStackContainer; }
    QWidget* bottomBarContainer() const { return m_bottomBarContainer; }
    VQX3ToggleButton* settingsButton() const { return m_settingsButton; }
    VQX3HoverButton* debugButton() const { return m_debugButton; }
    VQX3TextLabel* titleTextField() const { return m_titleTextField; }

    void setUserDashboardView(QWidget* view);
    void setTabBarView(QWidget* view);
    // The content toolbar; nullptr collapses it to height 0.
    void setContentToolbarView(QWidget* view, int height = 34);
    QWidget* contentToolbarView() const { return m_contentToolbarView; }
    void setBottomBarView(QWidget* view);
    void setCallStackView(QWidget* view);
    // A missing status bar is ignored.
    void setStatusBarView(QWidget* view);
    // The status bar strip's height: 34 shown, 0 hidden; animated, the place then lays
    // out. The height answered is the one it ends at.
    void setStatusBarHeight(int height, bool animated = false);
    int statusBarHeight() const { return m_statusBarHeight; }
    // The dashboard strip's place: 91, 65 while messages are searched.
    void setUserDashboardHeight(int height, bool animated = false);
    int userDashboardHeight() const { return m_userDashboardHeight; }
    // The tab bar's offset from the top of its place: 0 shown, minus the bar's height
    // while messages are searched (the bar has slid up out of view; its place stays).
    int tabBarVerticalConstraint() const;
    // The bars of a message search, in one animation group: the tab bar slides up out of
    // view (or back to 0) while the dashboard strip goes to 65 (or back to 91); then the
    // subtree is laid out and `done` runs. At once while the view is not shown. A later
    // call takes over from a running one, whose `done` then does not run.
    void animateMessageSearch(bool searching, std::function<void()> done = {});
    // The content toolbar's place follows the toolbar's height (the dial bar's rows of
    // an enhanced search), animated.
    void animateContentToolbarHeight(int height);
    int contentToolbarHeight() const { return m_contentToolbarHeight; }
    // Whether a place is still on its way to its height.
    bool isAnimatingHeights() const;
    // The content screen; nullptr is logged as an error and leaves the area empty.
    // A screen expands the data area.
    void setDataView(QWidget* view);
    QWidget* dataView() const { return m_dataView; }

    VQX3ClientViewMode clientViewMode() const { return m_clientViewMode; }
    void setClientViewMode(VQX3ClientViewMode mode);
    float lastContentHeightInExpandMode() const { return m_lastContentHeightInExpandMode; }

    void lockDataContainerHeight();
    void unlockDataContainerHeight();
    void setDataContainerWidthLocked(bool locked);
    quint64 heightLockCounter() const { return m_heightLockCounter; }
    quint64 widthLockCounter() const { return m_widthLockCounter; }

    void requestContentShadeView();
    void dismissContentShadeView();
    VQX3LineView* contentShadeView() const { return m_contentShadeView; }

    void settingsButtonClicked();
    void debugButtonClicked();
    // What the two title-bar buttons open (the window manager's settings and debug windows).
    void setTitleBarActions(std::function<void()> settings, std::function<void()> debug);

    // The keyboard's order through the parts, whatever order their views were put in:
    // the content toolbar (dial bar), the tab bar, the data area, the call stack, the
    // status bar, the bottom bar, the title bar and the dashboard strip, then back to
    // the toolbar; inside a part, the order its views give.
    QList<QWidget*> partsInFocusOrder() const;
    // The tab stops of the window in that order (views outside the parts follow them).
    QList<QWidget*> tabStopsInFocusOrder() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void awakeFromNib();
    void placeContentShade();
    static void putInto(QWidget* container, QWidget* view);
    // Brings a place's fixed height to `to` over `milliseconds` (at once while the view
    // is not shown); `step` runs with each height, `done` at the end.
    void animateHeight(QWidget* place, int to, int milliseconds, const std::function<void(int)>& step = {},
                       const std::function<void()>& done = {});
    void finishModeSwitch(VQX3ClientViewMode mode);
    // `outOfView`: the bar stays just above its place whatever height the place gets.
    void setTabBarVerticalConstraint(int offset, bool outOfView = false);
    // The view is no wider than the tab bar beside the data area at its widest.
    void limitWidthToDataArea();
    // Full again while already full (new content): the area's height it had in the full
    // form comes back, the window growing with it.
    void expandAgain(QWidget* host);
    // The least height the window's layout gives it, with the column's last needs.
    int windowMinimumHeight(QWidget* host) const;

    QWidget* m_titleBarView = nullptr;
    QHBoxLayout* m_titleButtons = nullptr;
    QWidget* m_statusBarContainer = nullptr;
    QWidget* m_userDashboardContainer = nullptr;
    QWidget* m_tabBarContainer = nullptr;
    QWidget* m_dialBarContainer = nullptr;
    QWidget* m_dataContainer = nullptr;
    QWidget* m_callStackContainer = nullptr;
    QWidget* m_bottomBarContainer = nullptr;
    QPointer<QWidget> m_contentToolbarView;
    QPointer<QWidget> m_dataView;
    VQX3ToggleButton* m_settingsButton = nullptr;
    VQX3HoverButton* m_debugButton = nullptr;
    VQX3TextLabel* m_titleTextField = nullptr;
    QPointer<VQX3LineView> m_contentShadeView;
    int m_statusBarHeight = 0;
    int m_userDashboardHeight = UserDashboardHeight;
    QPointer<QAbstractAnimation> m_messageSearchAnimation;
    int m_contentToolbarHeight = 0;
    QHash<QWidget*, QPointer<QVariantAnimation>> m_heightAnimations;
    VQX3ClientViewMode m_clientViewMode = VQX3ClientViewMode::Unset;
    float m_lastContentHeightInExpandMode = 10;
    int m_expandedWindowHeight = 0;
    int m_compactWindowHeight = 0;
    quint64 m_heightLockCounter = 0;
    quint64 m_widthLockCounter = 0;
    std::function<void()> m_settingsAction;
    std::function<void()> m_debugAction;

protected:
    // The title bar's row of buttons, right-aligned; the guest form adds to it.
    QHBoxLayout* titleButtonsLayout() const { return m_titleButtons; }
};
