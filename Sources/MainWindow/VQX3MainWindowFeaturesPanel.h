#pragma once

#include <QPointer>
#include <QRect>
#include <QSplitter>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class VQX3CallFeaturesManagerViewController;
class VQX3CallFeaturesSession;
class VQX3ClientMainViewController;

// The call-features side panel of a main window: attached beside the client main view
// (the window grows and shrinks by its width) or floating in a window of its own, and
// where the sheets shown over it go.
class VQX3MainWindowFeaturesPanel {
public:
    // The client main view or the call-features panel.
    enum class SplitViewItemType : int { ClientMain = 0, FeaturesPanel = 1 };

    // The panel shows the features and bridged lines of the session's calls.
    explicit VQX3MainWindowFeaturesPanel(std::shared_ptr<VQX3CallFeaturesSession> session);
    ~VQX3MainWindowFeaturesPanel();
    VQX3MainWindowFeaturesPanel(const VQX3MainWindowFeaturesPanel&) = delete;
    VQX3MainWindowFeaturesPanel& operator=(const VQX3MainWindowFeaturesPanel&) = delete;

    // The window the panel sits in, once composed: the panel is made for the line
    // appearances' delegate, goes beside the client main view in the split view, and
    // grows or shrinks the window by its width.
    void attach(QWidget* window, QSplitter* splitView, VQX3ClientMainViewController* clientMainView, void* BLADelegate);
    // The panel's views go with the window: its own window, and the panel itself when
    // no window holds it.
    void releaseViews();

    VQX3CallFeaturesManagerViewController* featuresManagerViewController();
    VQX3CallFeaturesManagerViewController* existingFeaturesManagerViewController() const;
    QWidget* featuresManagerPanel();
    QWidget* existingFeaturesManagerPanel() const { return m_featuresManagerPanel.get(); }

    void toggleFeaturesManager() { toggleFeaturesManagerWithCompletionHandler(nullptr); }
    void toggleFeaturesManagerWithCompletionHandler(std::function<void()> completion);
    void toggleFeaturesManagerViewWithCompletionHandler(std::function<void()> completion);
    void toggleFeaturesManagerWindowWithCompletionHandler(std::function<void()> completion);
    void toggleFeaturesManagerAttachedState();
    void closeFeaturesManagerWindow();
    void closeFeaturePanel();
    void openFeatureManagerLineAppearancePopupButtonNotification();
    // The client main view or the call-features panel; nullptr when absent.
    QWidget* splitViewItemWithType(SplitViewItemType type) const;
    bool isFeaturesPanelCollapsed() const;
    // Where a sheet goes (Qt coordinates, y downwards) by its identifier.
    QRect windowWillPositionSheet(const QString& sheetIdentifier, const QRect& proposed) const;
    static double horizontalOffsetToFeatureManager(double mainWidth, double panelWidth, double sheetWidth,
                                                   double windowWidth);

    // Makes the window this wide, within what its split view can take: the client main
    // view at its widest and, while it is open beside it, the panel; the bound is then
    // kept for the user's own resizing.
    void setWindowWidth(int width);
    int splitViewMaximumWidth() const;

private:
    // Runs the work after the delay while the panel lives.
    void afterDelay(double seconds, std::function<void()> work);

    const std::shared_ptr<VQX3CallFeaturesSession> m_session;
    QPointer<QWidget> m_window;
    QPointer<QSplitter> m_splitView;
    QPointer<VQX3ClientMainViewController> m_clientMainView;
    void* m_BLADelegate = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QPointer<VQX3CallFeaturesManagerViewController> m_featuresManagerViewController;
    std::unique_ptr<QWidget> m_featuresManagerPanel;
};
