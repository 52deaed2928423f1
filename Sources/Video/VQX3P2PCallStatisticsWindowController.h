#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Video/VQX3P2PCallStatisticsDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QTabBar;
class QVariantAnimation;
class VQX3BaseWindow;
class VQX3MainWindowSession;
class VQX3CollaborationStatisticsViewController;
class VQX3P2PCallAudioStatisticsViewController;
class VQX3P2PCallVideoStatisticsViewController;

inline const QString VQX3AutomationP2PCallStatisticsWindowIdentifier =
    QStringLiteral("VQX3AutomationP2PCallStatisticsWindowIdentifier");
inline const QString VQX3AutomationStatisticsSegmentedControlIdentifier =
    QStringLiteral("VQX3AutomationStatisticsSegmentedControlIdentifier");
inline const QString VQX3AutomationStatisticsViewIdentifier = QStringLiteral("VQX3AutomationStatisticsViewIdentifier");

// The "CALL STATISTICS" window of one call: audio, video and collaboration tabs, each
// enabled while the call has that media, a padlock on the first two while the media is
// encrypted, the refresh running while the window is in front, and closed with its call.
// The window and its tabs are made when first asked for.
class VQX3P2PCallStatisticsWindowController : public QObject, public VQX3P2PCallStatisticsDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3P2PCallStatisticsWindowController");
    enum Tab : int { Audio = 0, Video = 1, Collaboration = 2 };

    // The call's statistics; the session's contacts name the video streams.
    VQX3P2PCallStatisticsWindowController(std::shared_ptr<VQX3MainWindowSession> session,
                                          std::shared_ptr<VQX3CallSession> callSession);
    ~VQX3P2PCallStatisticsWindowController() override;

    // The call's window, made on first use and kept until the call ends; the call
    // menus' statistics entry shows it through install().
    static VQX3P2PCallStatisticsWindowController*
    callStatisticsForCallId(const std::shared_ptr<VQX3MainWindowSession>& session, qint64 callId);
    static void install(const std::shared_ptr<VQX3MainWindowSession>& session);

    std::shared_ptr<VQX3CallSession> callSession() const override { return m_callSession.lock(); }
    QWidget* window() const;
    QTabBar* statisticsSegmentedControl() const;
    VQX3P2PCallAudioStatisticsViewController* audioStatisticsViewController() const;
    VQX3P2PCallVideoStatisticsViewController* videoStatisticsViewController() const;
    VQX3CollaborationStatisticsViewController* collaborationStatisticsViewController() const;
    QWidget* statisticsView() const;
    int previousSelectedTab() const;
    void showWindow();
    void showStatistics();
    void videoStatisticViewDidChangeHeight(double height);
    void uppdateEncryptionStatus(bool encrypted);
    bool callHasActiveVideo() const;
    // Whether the call's collaboration is sharing: the collaboration tab is open then.
    bool callHasCollaboration() const;
    void collaborationStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadWindowIfNeeded() const;
    void loadWindow();
    void animateHeightTo(int height);
    void callVideoStateDidUpdate();
    bool isEncryptionEnabled() const;

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    std::weak_ptr<VQX3CallSession> m_callSession;
    qint64 m_callId = 0;
    std::unique_ptr<VQX3BaseWindow> m_window;
    QTabBar* m_tabs = nullptr;
    QWidget* m_container = nullptr;
    VQX3P2PCallAudioStatisticsViewController* m_audio = nullptr;
    VQX3P2PCallVideoStatisticsViewController* m_video = nullptr;
    VQX3CollaborationStatisticsViewController* m_collaboration = nullptr;
    QVariantAnimation* m_heightAnimation = nullptr;
    int m_previousSelectedTab = -1;
    std::vector<ObserverToken> m_tokens;
};
