#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsViewController.h"
#include "Sources/Toolkit/VQX3EditableComboBox.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class VQX3CallHistorySession;
class VQX3DecoratedView;
class VQX3ExpandableView;
class VQX3HoverButton;
class VQX3Switch;
class VQX3VerdakJoinMeetingActionViewController;
class VQX3VerdakMeetingInfo;

inline const QString VQX3AutomationVerdakJoinMeetingActionViewControllerIdentifier =
    QStringLiteral("VQX3AutomationVerdakJoinMeetingActionViewControllerIdentifier");
inline const QString VQX3AutomationJoinMeetingAudioVideoSwitchIdentifier =
    QStringLiteral("VQX3AutomationJoinMeetingAudioVideoSwitchIdentifier");
inline const QString VQX3AutomationJoinMeetingCallbackCheckBoxIdentifier =
    QStringLiteral("VQX3AutomationJoinMeetingCallbackCheckBoxIdentifier");
inline const QString VQX3AutomationJoinMeetingCallbackNumberComboBoxIdentifier =
    QStringLiteral("VQX3AutomationJoinMeetingCallbackNumberComboBoxIdentifier");
inline const QString VQX3AutomationJoinMeetingBackgroundIdentifier =
    QStringLiteral("VQX3AutomationJoinMeetingBackgroundIdentifier");
inline const QString VQX3AutomationJoinMeetingButtonIdentifier =
    QStringLiteral("VQX3AutomationJoinMeetingButtonIdentifier");

// What the join panel asks of the screen that holds it.
class VQX3VerdakJoinMeetingActionViewDelegate {
public:
    virtual ~VQX3VerdakJoinMeetingActionViewDelegate() = default;
    // Join, in presentation-only mode or not, with the callback number (empty for
    // none); the completion runs when the join is over. Answers the portal meeting the
    // dialer chose, or nothing.
    virtual std::shared_ptr<VQX3VerdakMeetingInfo>
    controllerDidRequestJoinMeetingInPresentationOnlyMode(VQX3VerdakJoinMeetingActionViewController* controller,
                                                          bool presentationOnlyMode, const QString& callbackNumber,
                                                          std::function<void()> completionHandler) = 0;
};

// The portal's join panel, embedded by the meeting screens: "Use Lorimel for Audio +
// Video" (off is presentation-only mode), "Callback my video number" with the recent
// callback numbers, and "Join Meeting". It decides when joining is possible, remembers
// the callback numbers and hands the join to its owner, which answers the portal
// meeting the dialer chose (an alert tells when that cannot be joined in the session's
// current phone mode) and completes when the join is over.
class VQX3VerdakJoinMeetingActionViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakJoinMeetingActionViewController");
    inline static const QString& JoinLorimelMeetingUpdate =
        VQX3DeviceSettingsViewController::NexboardJoinMeetingUpdateNotification;
    // The delegate is held weakly: a QObject delegate is forgotten when it goes.
    VQX3VerdakJoinMeetingActionViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                              VQX3VerdakJoinMeetingActionViewDelegate* delegate,
                                              QWidget* parent = nullptr);
    ~VQX3VerdakJoinMeetingActionViewController() override;

    bool joinMeetingAllowed() const { return m_joinMeetingAllowed; }
    void setJoinMeetingAllowed(bool allowed);
    bool changePresentationOnlyModeAllowed() const { return m_changePresentationOnlyModeAllowed; }
    void setChangePresentationOnlyModeAllowed(bool allowed);
    bool presentationOnlyModeState() const { return m_presentationOnlyModeState; }
    void setPresentationOnlyModeState(bool state);
    QString selectedCallbackNumber() const { return m_selectedCallbackNumber; }
    void refreshUI();

    VQX3HoverButton* joinMeetingButton() const { return m_joinMeetingButton; }
    VQX3Switch* audioVideoToggleButton() const { return m_audioVideoToggleButton; }
    QCheckBox* callbackCheckBox() const { return m_callbackCheckBox; }
    VQX3EditableComboBoxViewController* callbackNumberComboBoxController() const { return m_comboBox.get(); }
    VQX3ExpandableView* callbackExpandableView() const { return m_callbackExpandableView; }

    void toggleAudioVideoEnabledState();
    void enableCallbackSelection();
    void joinMeeting();

    // The combo box's delegate calls: both re-evaluate the controls.
    void validateUI();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reloadCallbackNumbers();

    bool m_joinMeetingAllowed = false;
    bool m_changePresentationOnlyModeAllowed = true;
    bool m_presentationOnlyModeState = false;
    QString m_selectedCallbackNumber;
    VQX3VerdakJoinMeetingActionViewDelegate* delegate() const;

    const std::shared_ptr<VQX3CallHistorySession> m_session;
    VQX3VerdakJoinMeetingActionViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    VQX3HoverButton* m_joinMeetingButton = nullptr;
    VQX3DecoratedView* m_backgroundContainer = nullptr;
    QLabel* m_audioVideoLabel = nullptr;
    VQX3Switch* m_audioVideoToggleButton = nullptr;
    VQX3ExpandableView* m_callbackExpandableView = nullptr;
    QWidget* m_callbackView = nullptr;
    QCheckBox* m_callbackCheckBox = nullptr;
    std::shared_ptr<VQX3EditableComboBoxViewController> m_comboBox;
    // The combo box holds its delegate weakly: this one forwards to the panel.
    std::shared_ptr<VQX3EditableComboBoxViewControllerDelegate> m_comboBoxDelegate;
    ObserverToken m_updateToken;
};
