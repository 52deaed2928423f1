#pragma once

#include "VQX3CellWithCheckBox.h"
#include "VQX3CellWithVideoDevice.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

class VQX3CallsSession;
class VQX3Devices;
class KXAudioLevelMeter;

inline const QString VQX3AutomationSettingsMicrophoneLevelIdentifier =
    QStringLiteral("VQX3AutomationSettingsMicrophoneLevelIdentifier");

// One audio row of the settings page: a device drop-down, a volume slider and the
// row's icon (a mute button on the speaker row); the microphone row also shows the
// microphone's level, read only while the row is shown.
class VQX3CellWithAudioDevice : public QWidget {
    Q_OBJECT
public:
    static constexpr int SliderMaximum = 100;
    static constexpr int LevelMaximum = 100;
    explicit VQX3CellWithAudioDevice(QWidget* parent = nullptr);
    ~VQX3CellWithAudioDevice() override;
    VQX3DeviceComboBox* customComboBox() const { return m_comboBox; }
    QSlider* volumeSlider() const { return m_slider; }
    QPushButton* deviceImageButton() const { return m_imageButton; }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name);
    void setEnabled(bool enabled);

    // Makes this the microphone row: its level meter reads the microphone of that
    // identifier (the system's default when empty) while the row is shown.
    void showLevelOfMicrophone(const QString& deviceId);
    // The level meter (the microphone row only), and whether it is reading now.
    QProgressBar* levelMeter() const { return m_levelMeter; }
    bool isReadingLevel() const { return m_readingLevel; }
    void setLevel(double fraction);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startLevel();
    void stopLevel();

    VQX3DeviceComboBox* m_comboBox = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_imageButton = nullptr;
    QVBoxLayout* m_column = nullptr;
    QProgressBar* m_levelMeter = nullptr;
    std::unique_ptr<KXAudioLevelMeter> m_meter;
    QString m_levelDevice;
    bool m_readingLevel = false;
    QString m_imageName;
};

// Binds the settings page's device rows to the device model: fills them, keeps them
// current while devices come and go, and turns the user's edits into temporary
// choices of the device model, which the settings window's Done applies.
class VQX3ConfigurationDevicesUpdater : public VQX3XSDConfigurationItemDevicesDelegate,
                                        public std::enable_shared_from_this<VQX3ConfigurationDevicesUpdater> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationDevicesUpdater");
    enum AudioType : int { Microphone = 1, Speaker = 2, Ringer = 3, NotificationSound = 4 };

    // The rows show and change the session's devices (none without a session).
    static std::shared_ptr<VQX3ConfigurationDevicesUpdater> create(std::shared_ptr<VQX3CallsSession> session);
    ~VQX3ConfigurationDevicesUpdater() override;

    void updateAudioDeviceCell(VQX3CellWithAudioDevice* cell, const std::shared_ptr<VQX3XSDConfigurationItem>& item);
    // Fills the camera drop-down; the camera row itself is handed over with the setters.
    void updateVideoDeviceCell(VQX3CellWithVideoDevice* cell, const std::shared_ptr<VQX3XSDConfigurationItem>& item);
    // Drops the five device rows (not the switch rows); the camera preview that the
    // page started ends with its row.
    void clearDevicesToUpdate();

    VQX3CellWithVideoDevice* cameraCellView() const { return m_cameraCell; }
    void setCameraCellView(VQX3CellWithVideoDevice* cell);
    void setCameraConfigurationItem(const std::shared_ptr<VQX3XSDConfigurationItem>& item) { m_cameraItem = item; }
    VQX3CellWithCheckBox* videoEnabledCellView() const { return m_videoEnabledCell; }
    void setVideoEnabledCellView(VQX3CellWithCheckBox* cell) { m_videoEnabledCell = cell; }
    void setVideoEnabledConfigurationItem(const std::shared_ptr<VQX3XSDConfigurationItem>& item) {
        m_videoEnabledItem = item;
    }
    // Kept for the page's layout; nothing here acts on them.
    void setBlockVideoCellView(VQX3CellWithCheckBox* cell) { m_blockVideoCell = cell; }
    void setBlockVideoConfigurationItem(const std::shared_ptr<VQX3XSDConfigurationItem>& item) {
        m_blockVideoItem = item;
    }
    void setMuteMicrophoneCellView(VQX3CellWithCheckBox* cell) { m_muteMicrophoneCell = cell; }
    void setMuteMicrophoneConfigurationItem(const std::shared_ptr<VQX3XSDConfigurationItem>& item) {
        m_muteMicrophoneItem = item;
    }

    // Starts the camera row's preview from the named camera, when camera settings may
    // change now.
    void startPreviewRenderingFromCameraWithName(const QString& name);
    // After a call starts, ends or changes its video: the camera row follows whether
    // camera settings may change.
    void updateVideoSettingState();
    // A new client configuration: the video-calling row follows its enable-video value.
    void newVqxlConfiguration(const QVariant& configuration);
    // The settings window's Done: hands the temporary choices to the device model and
    // forgets them.
    static void applyTemporaryDeviceChoices(VQX3CallsSession& session);

    void didChangeInputDevice(const QString& name) override;
    void didChangeOutputDevice(const QString& name) override;
    void didChangeRingingDevice(const QString& name) override;
    void didSelectCameraDevice(const QString& name) override;
    void didChangeInputVolume(float level) override;
    void didChangeOutputVolume(float level) override;
    void didChangeRingerVolume(float level) override;
    void didToggleSpeakerMute() override;

private:
    explicit VQX3ConfigurationDevicesUpdater(std::shared_ptr<VQX3CallsSession> session)
        : m_session(std::move(session)) {}
    std::shared_ptr<VQX3Devices> devices() const;
    // Camera settings may change now (always, without a session to hold calls).
    bool allowsChangeCameraSettings() const;
    const std::shared_ptr<VQX3CallsSession> m_session;
    void observe();
    void refill(int type);
    // A selection made elsewhere moves the row and wins over an unsaved choice of that
    // kind; the model's repeat of the selection it already had changes nothing.
    void selectionChanged(int type, const QVariant& object);
    // A level changed elsewhere (popover, headset, system) moves the slider and becomes
    // the unsaved level; the model's repeat of the level it already had changes nothing.
    void volumeChanged(int type);
    double currentLevel(int type) const;
    // The row's slider follows the kind's current level (the speaker's also becomes the
    // unsaved level and the one to come back to after a mute).
    void updateVolumeSlider(int type);
    void updateSpeakerIcon(double level);
    void refillCameras(const QString& selection);
    void stopPagePreview();

    QPointer<VQX3CellWithAudioDevice> m_cells[5];
    std::weak_ptr<VQX3XSDConfigurationItem> m_items[5];
    // What each row was last filled from: the model's selection and level.
    QString m_seenSelection[5];
    double m_seenLevel[5] = {};
    QPointer<VQX3CellWithVideoDevice> m_cameraCell;
    std::weak_ptr<VQX3XSDConfigurationItem> m_cameraItem;
    QMetaObject::Connection m_cameraCellGone;
    // The capturer runs for the page's preview (so leaving the page stops it).
    bool m_pagePreviewRunning = false;
    QPointer<VQX3CellWithCheckBox> m_videoEnabledCell;
    std::weak_ptr<VQX3XSDConfigurationItem> m_videoEnabledItem;
    QPointer<VQX3CellWithCheckBox> m_blockVideoCell;
    std::weak_ptr<VQX3XSDConfigurationItem> m_blockVideoItem;
    QPointer<VQX3CellWithCheckBox> m_muteMicrophoneCell;
    std::weak_ptr<VQX3XSDConfigurationItem> m_muteMicrophoneItem;
    std::vector<ObserverToken> m_observers;
};
