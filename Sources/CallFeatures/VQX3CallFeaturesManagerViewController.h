#pragma once

#include "Sources/CallFeatures/VQX3FeaturePanelSection.h"

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

inline const QString VQX3AutomationFeaturesManagerNoNetworkMessageIdentifier =
    QStringLiteral("VQX3AutomationFeaturesManagerNoNetworkMessageIdentifier");
inline const QString VQX3AutomationFeaturesManagerNoNetworkViewIdentifier =
    QStringLiteral("VQX3AutomationFeaturesManagerNoNetworkViewIdentifier");
inline const QString VQX3AutomationFeaturesManagerSectionsIdentifier =
    QStringLiteral("VQX3AutomationFeaturesManagerSectionsIdentifier");
inline const QString VQX3AutomationFeaturesManagerTitleIdentifier =
    QStringLiteral("VQX3AutomationFeaturesManagerTitleIdentifier");
inline const QString VQX3AutomationFeaturesManagerAttachButtonIdentifier =
    QStringLiteral("VQX3AutomationFeaturesManagerAttachButtonIdentifier");
inline const QString VQX3AutomationFeaturesManagerCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationFeaturesManagerCloseButtonIdentifier");
inline const QString VQX3AutomationCallFeaturesManagerViewIdentifier =
    QStringLiteral("VQX3AutomationCallFeaturesManagerViewIdentifier");

class QLabel;
class VQX3CallFeaturesSession;
class QScrollArea;
class QVBoxLayout;
class VQX3DisclosureViewController;
class VQX3HoverButton;
class VQX3ToggleButton;
class VQX3TextLabel;

inline const QString VQX3ToggleFeaturesManagerNotification = QStringLiteral("VQX3ToggleFeaturesManagerNotification");
inline const QString VQX3ToggleFeaturesManagerAttachedStateNotification =
    QStringLiteral("VQX3ToggleFeaturesManagerAttachedStateNotification");
inline const QString VQX3CloseFeaturesManagerWindowNotification =
    QStringLiteral("VQX3CloseFeaturesManagerWindowNotification");

// The feature panel: a title bar with its attach/detach and close buttons over a column
// of collapsible sections (0 Features, 2 Autodials, 3 Busy Lines, 4 Hunt Groups), kept
// in that order whenever sections come and go, or a no-network message while the
// call-feature service is unavailable. It lives beside the main view or in a floating
// window of its own and remembers where that window last was.
class VQX3CallFeaturesManagerViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeaturesManagerViewController");
    // Level with the main window's title bar.
    inline static constexpr int HeaderHeight = 30;
    // The delegate of its bridged-line rows; not used by the panel itself yet.
    // The sections follow the session's connection and call sessions.
    VQX3CallFeaturesManagerViewController(std::shared_ptr<VQX3CallFeaturesSession> session, void* BLADelegate,
                                          QWidget* parent = nullptr);

    bool attached() const { return m_attached; }
    void setAttached(bool attached);
    // The floating window's last frame (Qt coordinates), or an empty rectangle.
    QRect detachedViewRect() const { return m_detachedViewRect; }
    void setDetachedViewRect(const QRect& rect) { m_detachedViewRect = rect; }
    int viewWidth() const { return m_viewWidth; }
    // Opens the bridged-lines section's "Call as" choice, opening the section first when
    // it is collapsed; without a bridged-lines section it only logs.
    void showBridgedLineAppearanceMenu();
    int bridgedLineMenuRequests() const { return m_bridgedLineMenuRequests; }

    // The sections now shown, top to bottom.
    QList<VQX3DisclosureViewController*> featuresViewControllers() const;
    VQX3DisclosureViewController* controllerForCallFeatureType(VQX3FeaturePanelSection type) const;
    bool showsNoNetworkView() const;
    // Sections in step with what the service offers; closes the panel when nothing is left.
    void updateCallFeatures();
    void managerDidBecomeAvailable();
    void managerDidBecomeUnavailable();
    // The rule of the detached panel's window for its sheets: 100 points higher than
    // proposed (Qt's y grows downwards).
    static QRect windowWillPositionSheet(const QRect& rect) { return rect.translated(0, -100); }

    // The attach/detach button: tells the main window first (it reads the old state),
    // then flips and forgets the floating frame.
    void toggleAttachedStateAction();
    // The close button: closes the attached panel or the floating window.
    void closeAction();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void makeHeader(QVBoxLayout* column);
    void makeSectionsArea(QVBoxLayout* column);
    void makeNoNetworkView(QVBoxLayout* column);
    void observeFeatures();
    bool sectionPresent(VQX3FeaturePanelSection type) const;
    VQX3DisclosureViewController* makeSection(VQX3FeaturePanelSection type);
    void showSections(bool show);

    bool m_attached = true;
    const std::shared_ptr<VQX3CallFeaturesSession> m_session;
    void* m_BLADelegate = nullptr;
    QList<QPointer<VQX3DisclosureViewController>> m_featuresViewControllers;
    QScrollArea* m_featuresScrollView = nullptr;
    QVBoxLayout* m_stack = nullptr;
    QWidget* m_noNetworkConnectionView = nullptr;
    QLabel* m_noNetworkConnectionMessage = nullptr;
    std::vector<ObserverToken> m_tokens;
    QRect m_detachedViewRect;
    int m_viewWidth = 280;
    int m_bridgedLineMenuRequests = 0;
    VQX3ToggleButton* m_attachButton = nullptr;
    VQX3ToggleButton* m_closeButton = nullptr;
    VQX3TextLabel* m_titleBarTitleTextField = nullptr;
    QWidget* m_titleBarSeparatorLine = nullptr;
};
