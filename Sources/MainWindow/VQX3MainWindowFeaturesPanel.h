#pragma once

#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class VQX3CallFeaturesManagerViewController;
class VQX3MainWindowController;

// The call-features side panel of a main window: attached beside the client main view
// (the window grows and shrinks by its width) or floating in a window of its own, and
// where the sheets shown over it go.
class VQX3MainWindowFeaturesPanel {
public:
    // The client main view or the call-features panel.
    enum class SplitViewItemType : int { ClientMain = 0, FeaturesPanel = 1 };

    explicit VQX3MainWindowFeaturesPanel(VQX3MainWindowController& controller);
    ~VQX3MainWindowFeaturesPanel();
    VQX3MainWindowFeaturesPanel(const VQX3MainWindowFeaturesPanel&) = delete;
    VQX3MainWindowFeaturesPanel& operator=(const VQX3MainWindowFeaturesPanel&) = delete;

    VQX3CallFeaturesManagerViewController* featuresManagerViewController();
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

private:
    friend class VQX3MainWindowController;
    VQX3MainWindowController& m_controller;
    QPointer<VQX3CallFeaturesManagerViewController> m_featuresManagerViewController;
    std::unique_ptr<QWidget> m_featuresManagerPanel;
};
