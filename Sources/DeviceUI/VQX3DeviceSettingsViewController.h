#pragma once

#include <tuple>

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QSizeF>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include "VQX3ComboBoxAvSettings.h"
#include "VQX3VideoPreviewView.h"
#include "Sources/Toolkit/VQX3Sliders.h"
#include <QMenu>
class VQX3AlertHandler;
class QGridLayout;
class QVariantAnimation;
class VQX3CallSession;
class VQX3CallsSession;
class VQX3Devices;
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Toolkit/VQX3Containers.h"

inline const QString VQX3AutomationAVSettingsCallingModeIdentifier =
    QStringLiteral("VQX3AutomationAVSettingsCallingModeIdentifier");
inline const QString VQX3AutomationAVSettingsSpeakerMuteIdentifier =
    QStringLiteral("VQX3AutomationAVSettingsSpeakerMuteIdentifier");
inline const QString VQX3AutomationAVSettingsVideoPreviewIdentifier =
    QStringLiteral("VQX3AutomationAVSettingsVideoPreviewIdentifier");
inline const QString VQX3AutomationAVSettingsVideoSwitchIdentifier =
    QStringLiteral("VQX3AutomationAVSettingsVideoSwitchIdentifier");
inline const QString VQX3AutomationDeviceSettingsAdditionalControlsIdentifier =
    QStringLiteral("VQX3AutomationDeviceSettingsAdditionalControlsIdentifier");
inline const QString VQX3AutomationDeviceSettingsCallingModeMenuIdentifier =
    QStringLiteral("VQX3AutomationDeviceSettingsCallingModeMenuIdentifier");
inline const QString VQX3AutomationDeviceSettingsPreviewCoverIdentifier =
    QStringLiteral("VQX3AutomationDeviceSettingsPreviewCoverIdentifier");
inline const QString VQX3AutomationDeviceSettingsSharedControlNoticeIdentifier =
    QStringLiteral("VQX3AutomationDeviceSettingsSharedControlNoticeIdentifier");
inline const QString VQX3AutomationDeviceSettingsVideoTitleIdentifier =
    QStringLiteral("VQX3AutomationDeviceSettingsVideoTitleIdentifier");
inline const QString VQX3AutomationDeviceSettingsViewIdentifier =
    QStringLiteral("VQX3AutomationDeviceSettingsViewIdentifier");
inline const QString VQX3AutomationCallingModeThisComputerItemIdentifier =
    QStringLiteral("VQX3AutomationCallingModeThisComputerItemIdentifier");
inline const QString VQX3AutomationCallingModeDeskPhoneItemIdentifier =
    QStringLiteral("VQX3AutomationCallingModeDeskPhoneItemIdentifier");
inline const QString VQX3AutomationCallingModeOtherPhonesMenuIdentifier =
    QStringLiteral("VQX3AutomationCallingModeOtherPhonesMenuIdentifier");
inline const QString VQX3AutomationCallingModeOtherPhonesItemIdentifier =
    QStringLiteral("VQX3AutomationCallingModeOtherPhonesItemIdentifier");
inline const QString VQX3AutomationCallingModeOtherPhoneItemIdentifier =
    QStringLiteral("VQX3AutomationCallingModeOtherPhoneItemIdentifier");
inline const QString VQX3AutomationCallingModeConfigureOtherPhonesItemIdentifier =
    QStringLiteral("VQX3AutomationCallingModeConfigureOtherPhonesItemIdentifier");

// Posted (no object) after the popover started the capturer for its preview, and
// whenever the popover's preview ends.
inline const QString VQX3DeviceSettingsPopUpDidStartLocalPreviewNotification =
    QStringLiteral("VQX3DeviceSettingsPopUpDidStartLocalPreviewNotification");
inline const QString VQX3DeviceSettingsPopUpDidEndLocalPreviewNotification =
    QStringLiteral("VQX3DeviceSettingsPopUpDidEndLocalPreviewNotification");

class VQX3TooltipHandler;
class VQX3OtherPhoneManager;
class VQX3SharedControlManager;

// The content of the audio/video device popover: pickers for the microphone, the
// speaker, the ringing device and the camera, their levels, the speaker mute button
// and the camera preview area. It keeps no device state of its own: at every opening
// it is rebuilt from the device model, and between openings the model's notifications
// keep it current. Only the user's actions in its controls change the model.
//
// Two layouts: the full client's (every control) and the meeting-only one (no ringing
// device); every operation tolerates a control that the layout lacks.
class VQX3DeviceSettingsViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3DeviceSettingsViewController");
    inline static const QString FullLayoutName = QStringLiteral("VQX3ZRDeviceSettingsViewController");
    inline static const QString MeetingOnlyLayoutName = QStringLiteral("VQX3RazuRuDeviceSettingsViewController");
    inline static const QString MicrophoneIdentifier = QStringLiteral("VQX3AutomationAVSettingsMicrophoneIdentifier");
    inline static const QString SpeakerIdentifier = QStringLiteral("VQX3AutomationAVSettingsSpeakerIdentifier");
    inline static const QString RingerIdentifier = QStringLiteral("VQX3AutomationAVSettingsRingerIdentifier");
    inline static const QString CameraIdentifier = QStringLiteral("VQX3AutomationAVSettingsCameraIdentifier");
    static constexpr int SliderMaximum = 100;

    enum Kind : int { Microphone = 0, Speaker = 1, Ringing = 2, Camera = 3 };

    // Where the calling-mode section finds the managers it drives; unless a test gives
    // its own, the connection manager's and the call session manager's of the
    // controller's session.
    struct CallingModeServices {
        std::function<std::shared_ptr<VQX3SharedControlManager>()> sharedControlManager;
        std::function<std::shared_ptr<VQX3OtherPhoneManager>()> otherPhoneManager;
        // Calls, those being prepared included.
        std::function<int()> numberOfCalls;
        // Every entry, for the check that a reset empties them.
        auto entries() const { return std::tie(sharedControlManager, otherPhoneManager, numberOfCalls); }
    };
    static void setCallingModeServices(CallingModeServices services);
    static void resetCallingModeServices();
    // Opens the settings window at a category and subcategory key; installed by the
    // application, which owns the window.
    using SettingsWindowOpener = std::function<void(const QString& categoryKey, const QString& subcategoryKey)>;
    static void setSettingsWindowOpener(SettingsWindowOpener opener);

    inline static const QString NexboardJoinMeetingUpdateNotification =
        QStringLiteral("VQX3NexboardJoinLorimelMeetingUpdate");
    enum class CallingMode : int { ThisComputerMode = 0, OtherPhonesMode = 1, DeskPhoneMode = 2 };
    using enum CallingMode;

    // The layout for an application mode: 2 (full client) or 0 and 1 (meeting-only).
    static QString layoutNameForApplicationMode(VQXLApplicationMode applicationMode);

    // The devices, the calls and the calling modes of the session.
    // A calling mode that cannot be changed is told through `alerts`.
    VQX3DeviceSettingsViewController(std::shared_ptr<VQX3CallsSession> session, VQX3AlertHandler& alerts,
                                     const QString& layoutName, QWidget* parent = nullptr);
    ~VQX3DeviceSettingsViewController() override;

    QString layoutName() const { return m_layoutName; }

    // The popover's callbacks: rebuild everything at opening; stop the preview when
    // the popover stops being key.
    void popoverDidOpen();
    void popoverDidClose();

    // The host's extra controls (or none), shown below the device section.
    QWidget* additionalControlView() const { return m_additionalControlView; }
    void setAdditionalControlView(QWidget* view);

    VQX3ComboBoxAvSettings* microphoneComboBox() const { return m_microphoneComboBox; }
    VQX3ComboBoxAvSettings* speakerComboBox() const { return m_speakerComboBox; }
    VQX3ComboBoxAvSettings* ringingComboBox() const { return m_ringingComboBox; }
    VQX3ComboBoxAvSettings* videoComboBox() const { return m_videoComboBox; }
    VQX3DeviceSettingsSlider* microphoneSlider() const { return m_microphoneSlider; }
    VQX3DeviceSettingsSlider* speakerSlider() const { return m_speakerSlider; }
    VQX3DeviceSettingsSlider* ringingSlider() const { return m_ringingSlider; }
    QPushButton* speakerMuteButton() const { return m_speakerMuteButton; }
    VQX3CoverView* coverView() const { return m_coverView; }
    // The camera preview; nullptr in a layout without one.
    VQX3VideoPreviewView* previewView() const { return m_videoPreviewContainer; }
    QWidget* additionalControlsContainer() const { return m_additionalControlsContainer; }
    QString speakerImageName() const { return m_speakerImageName; }

    VQX3ComboBoxAvSettings* sharedControlComboBox() const { return m_sharedControlComboBox; }
    QLabel* sharedControlNoticeTextField() const { return m_sharedControlNoticeTextField; }
    // The two-level menu of calling modes, rebuilt at every opening.
    QMenu* callingModeMenu() const { return m_callingModeMenu; }
    // What the calling-mode picker's tooltip says now: why it cannot change during a
    // call, else the mode in use.
    QString callingModeTooltip() const;
    VQX3TooltipHandler* tooltipHandler() const { return m_tooltipHandler.get(); }
    // The menu's handlers: a calling mode (0 or 2), an other phone's number.
    void changeSharedControlMode(CallingMode mode);
    void changeOtherPhoneMode(const QString& number, const QString& label);
    // Opens the settings at the other phones; the variant that edits first marks the
    // number invalid so that the settings show it for correction.
    void openOtherPhonesConfiguration();
    void openOtherPhonesConfigurationAndEdit(const QString& number);
    void rebuildCallingModeMenu();
    // Shows the notice exactly while desk-phone control is on, growing or shrinking it
    // in an animation; with the window adjustment a popover above its anchor keeps its
    // bottom edge where it was.
    void updateSharedControlNoticeLabelVisibility(bool withWindowAdjustment = true);
    // While the calling-mode menu shows, a press on it does not close the popover.
    void configureNonClosingClickAreaForSharedControlComboBoxMenu();
    static constexpr int SharedControlMenuNonClosingHeight = 56;
    static constexpr int SharedControlNoticeHeight = 40;
    static constexpr int SharedControlNoticeAnimationMilliseconds = 250;

    // The video switch acts on the host's call; it shows once a call is bound and lets
    // go of the call when that call ends.
    void configureVideoSwitchWithCallSession(std::shared_ptr<VQX3CallSession> session);
    std::shared_ptr<VQX3CallSession> videoSwitchCallSession() const { return m_videoSwitchCallSession; }
    VQX3Switch* videoSwitch() const { return m_videoSwitch; }
    void updateVideoSwitchState();
    void changeVideoConference();
    // A conference lets the switch act when its video is allowed or may be allowed.
    static bool conferenceAllowsVideo(const VQX3CallSession& session);
    // The preview's size for a frame, fitted inside the container with the frame's
    // aspect; nothing for an empty frame or container.
    static std::optional<QSizeF> sizePreviewToFit(const QSizeF& frame, const QSizeF& container);

    // The pickers' width when the no-device text does not fit in a picker's text room
    // (it grows by the overflow beyond the base width); nothing when it fits.
    static constexpr int BaseWidthConstant = 222;
    static std::optional<int> adjustedWidthConstant(double textWidth, double room);
    // The width the adjustment set at load, if any.
    std::optional<int> widthConstant() const { return m_widthConstant; }

    // Selects a device name in the picker of a kind, without telling the device model.
    void selectDeviceItemWithName(const QString& name, int kind);

private:
    std::shared_ptr<VQX3Devices> devices() const;
    const CallingModeServices& callingModeServices() const;
    static CallingModeServices callingModeServicesOver(const std::shared_ptr<VQX3CallsSession>& session);
    void adjustWidth(QGridLayout* grid);
    void buildView();
    void registerNotifications();
    VQX3ComboBoxAvSettings* comboBoxOfKind(int kind) const;
    void setupComboBox(int kind);
    void setupMicrophoneSlider();
    void setupSpeakerSlider();
    void setupRingerSlider();
    void updateSpeakerImage();
    void updatePreviewState();
    void startPreviewWithCameraName(const QString& name);
    void updateAdditionalViewLayout();

    void changeDevice(int kind, int index);
    void buildCallingModeSection(class QGridLayout* grid, int& row);
    void setupSharedControlComboBox();
    void showCallingMode(CallingMode mode, const QString& phoneLabel = QString());
    void updateCallingModeEnabled();
    void handleOtherPhoneError(qint64 code, const QString& number);
    void sliderChanged(int kind, int value);

    const std::shared_ptr<VQX3CallsSession> m_session;
    VQX3AlertHandler& m_alerts;
    const CallingModeServices m_callingModeServices;
    QString m_layoutName;
    QPointer<VQX3ComboBoxAvSettings> m_microphoneComboBox;
    QPointer<VQX3ComboBoxAvSettings> m_speakerComboBox;
    QPointer<VQX3ComboBoxAvSettings> m_ringingComboBox;
    QPointer<VQX3ComboBoxAvSettings> m_videoComboBox;
    QPointer<VQX3DeviceSettingsSlider> m_microphoneSlider;
    QPointer<VQX3DeviceSettingsSlider> m_speakerSlider;
    QPointer<VQX3DeviceSettingsSlider> m_ringingSlider;
    QPointer<QPushButton> m_speakerMuteButton;
    QPointer<VQX3VideoPreviewView> m_videoPreviewContainer;
    QPointer<VQX3CoverView> m_coverView;
    std::optional<int> m_widthConstant;
    QPointer<QWidget> m_additionalControlsContainer;
    QPointer<QWidget> m_additionalControlView;
    void buildPreview(class QGridLayout* grid, int& row, bool full);
    void connectControls();
    void buildVideoSwitch(class QGridLayout* grid, int& row);
    QPointer<VQX3Switch> m_videoSwitch;
    QPointer<QLabel> m_videoTitleTextField;
    std::shared_ptr<VQX3CallSession> m_videoSwitchCallSession;
    ObserverToken m_videoSwitchCallEnd;
    QPointer<VQX3ComboBoxAvSettings> m_sharedControlComboBox;
    QPointer<QLabel> m_sharedControlTitleTextField;
    QPointer<QLabel> m_sharedControlNoticeTextField;
    QPointer<QVariantAnimation> m_sharedControlNoticeAnimation;
    bool m_sharedControlNoticeShown = false;
    QPointer<QMenu> m_callingModeMenu;
    std::shared_ptr<VQX3TooltipHandler> m_tooltipHandler;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString m_speakerImageName;
    QStringList m_names[4];
    // Set while the controller itself selects an item, so that no action reaches the model.
    bool m_selecting = false;
    std::vector<ObserverToken> m_observers;
};
