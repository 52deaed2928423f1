#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3StagingAreaState.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

inline const QString VQX3AutomationBottomBarAVButtonIdentifier =
    QStringLiteral("VQX3AutomationBottomBarAVButtonIdentifier");
inline const QString VQX3AutomationBottomBarFeaturesManagerButtonIdentifier =
    QStringLiteral("VQX3AutomationBottomBarFeaturesManagerButtonIdentifier");
inline const QString VQX3AutomationMainWindowBottomBarFooterBarIdentifier =
    QStringLiteral("VQX3AutomationMainWindowBottomBarFooterBarIdentifier");
inline const QString VQX3AutomationMainWindowBottomBarOverlayIdentifier =
    QStringLiteral("VQX3AutomationMainWindowBottomBarOverlayIdentifier");
inline const QString VQX3AutomationMainWindowBottomBarStagingAreaIdentifier =
    QStringLiteral("VQX3AutomationMainWindowBottomBarStagingAreaIdentifier");
inline const QString VQX3AutomationStartConversationButtonIdentifier =
    QStringLiteral("VQX3AutomationStartConversationButtonIdentifier");
inline const QString VQX3AutomationMainWindowBottomBarViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowBottomBarViewIdentifier");

class ScheduledTimer;
class VQX3OverlayView;
class VQX3ToggleButton;

// Told about drags over the footer.
class VQX3FooterBarDragDestinationDelegate {
public:
    virtual ~VQX3FooterBarDragDestinationDelegate() = default;
    virtual void draggingEntered() = 0;
    virtual void draggingExited() = 0;
    virtual void draggingEnded() = 0;
};

// The footer strip: a drop target for dragged contacts (offering to copy them) once
// it has a dragging-destination delegate.
class VQX3FooterBarView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3FooterBarView(QWidget* parent = nullptr) : QWidget(parent) {}
    void setDraggingDestinationDelegate(VQX3FooterBarDragDestinationDelegate* delegate);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    VQX3FooterBarDragDestinationDelegate* m_delegate = nullptr;
};

struct VQX3AudioVideoButtonLook {
    QString normalImage;
    QString hoverImage;
    bool defaultTooltip = true;

    bool operator==(const VQX3AudioVideoButtonLook&) const = default;
};

class VQX3MainWindowBottomBarViewControllerDelegate {
public:
    virtual ~VQX3MainWindowBottomBarViewControllerDelegate() = default;
    virtual void audioVideoProfilesButtonClicked(QWidget* sender) = 0;
    virtual void showConferenceStagingAreaWithDrag(bool drag, const QVariantList& contacts, bool clear) = 0;
};

// The footer of the main window: the audio/video button (device popover, and by its
// picture whether the desk phone, another phone or the speaker carries calls), the
// call-features button (shown once features exist), "New Conversation" (full client)
// and, above them, the container of the staging area.
class VQX3MainWindowBottomBarViewController : public QWidget, public VQX3FooterBarDragDestinationDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MainWindowBottomBarViewController");
    inline static const QString FullModeNibName = QStringLiteral("VQX3MainWindowBottomBar-ZR");
    inline static const QString MeetingOnlyNibName = QStringLiteral("VQX3MainWindowBottomBar-RazuRu");
    inline static constexpr int BarHeight = 44;

    // The speaker level the devices button shows is the session's devices'.
    VQX3MainWindowBottomBarViewController(std::shared_ptr<VQX3MainWindowSession> session, const QString& nibName,
                                          bool draggingEnabled, VQX3MainWindowBottomBarViewControllerDelegate* delegate,
                                          QWidget* parent = nullptr);
    ~VQX3MainWindowBottomBarViewController() override;

    QString nibName() const { return m_nibName; }
    bool draggingEnabled() const { return m_draggingEnabled; }
    bool anyCallFeatureAvailable() const { return m_anyCallFeatureAvailable; }
    VQX3ToggleButton* audioVideoProfilesButton() const { return m_audioVideoProfilesButton; }
    VQX3ToggleButton* featuresManagerButton() const { return m_featuresManagerButton; }
    // Nullptr in the meeting-only bar.
    VQX3ToggleButton* startConversationButton() const { return m_startConversationButton; }
    QWidget* stagingArea() const { return m_stagingArea; }
    QWidget* footerBar() const { return m_footerBar; }
    VQX3StagingAreaState state() const { return m_state; }
    void setState(VQX3StagingAreaState state);
    void resetStateToDefault() { setState(VQX3StagingAreaState::Default); }
    // The container is visible once shown at full opacity.
    bool isStagingAreaVisible() const;
    // The contact group that people are being added to (state 2).
    QVariant selectedContactsGroup() const { return m_selectedContactsGroup; }
    void setSelectedContactsGroup(const QVariant& group) { m_selectedContactsGroup = group; }
    void clearSelectedGroup() { m_selectedContactsGroup = QVariant(); }

    // First match wins: desk phone, other phone, a silent speaker, the computer.
    static VQX3AudioVideoButtonLook audioVideoButtonLook(bool deskPhone, bool otherPhone, double speakerLevel);
    void setupAudioVideoProfilesButton();
    void updateCallFeaturesButtonState();
    void updateFeatureManagerButtonToolTip();
    void audioVideoProfilesAction(QWidget* sender);
    void toggleFeaturesManagerPanel();
    void startNewConversationAction();
    void requestShowConferenceStagingArea(bool drag, const QVariantList& contacts, bool clear);
    void startContactsGroupModeNotification(const Notification& notification);
    // A drag that rests 0.7 s on the footer opens the staging area; a drop replaces
    // its content with the dragged contacts (default state only).
    void draggingEntered() override;
    void draggingExited() override;
    void draggingEnded() override;
    VQX3OverlayView* overlay() const { return m_overlay; }
    bool isDragOverTimerRunning() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the bar follows: the audio route, the contact-group mode and the call features.
    void observeNotifications();
    // The full client's "New Conversation" button at the footer's left.
    void buildStartConversationButton();
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    QString m_nibName;
    bool m_anyCallFeatureAvailable = false;
    // What the audio and video button shows now: a change of the volume or the device
    // that leaves it alone does not draw it again.
    std::optional<VQX3AudioVideoButtonLook> m_audioVideoLook;
    QString m_audioVideoTooltip;
    bool m_draggingEnabled = false;
    VQX3ToggleButton* m_audioVideoProfilesButton = nullptr;
    QWidget* m_stagingArea = nullptr;
    VQX3FooterBarView* m_footerBar = nullptr;
    VQX3OverlayView* m_overlay = nullptr;
    std::shared_ptr<ScheduledTimer> m_dragOverTimer;
    VQX3ToggleButton* m_startConversationButton = nullptr;
    VQX3StagingAreaState m_state = VQX3StagingAreaState::Default;
    QVariant m_selectedContactsGroup;
    VQX3ToggleButton* m_featuresManagerButton = nullptr;
    VQX3MainWindowBottomBarViewControllerDelegate* m_delegate = nullptr;
    std::vector<ObserverToken> m_observers;
};
