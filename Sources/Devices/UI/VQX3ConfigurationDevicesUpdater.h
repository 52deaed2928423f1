#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <memory>
#include <vector>

// One audio row of the settings page: a device drop-down, a volume slider and the
// row's icon (a mute button on the speaker row).
class VQX3CellWithAudioDevice : public QWidget {
    Q_OBJECT
public:
    static constexpr int SliderMaximum = 100;
    explicit VQX3CellWithAudioDevice(QWidget* parent = nullptr);
    QComboBox* customComboBox() const { return m_comboBox; }
    QSlider* volumeSlider() const { return m_slider; }
    QPushButton* deviceImageButton() const { return m_imageButton; }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name);
    void setEnabled(bool enabled);

private:
    QComboBox* m_comboBox = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_imageButton = nullptr;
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

    static std::shared_ptr<VQX3ConfigurationDevicesUpdater> create();
    ~VQX3ConfigurationDevicesUpdater() override;

    void updateAudioDeviceCell(VQX3CellWithAudioDevice* cell, const std::shared_ptr<VQX3XSDConfigurationItem>& item);
    void clearDevicesToUpdate();
    // The settings window's Done: hands the temporary choices to the device model and
    // forgets them.
    static void applyTemporaryDeviceChoices();

    void didChangeInputDevice(const QString& name) override;
    void didChangeOutputDevice(const QString& name) override;
    void didChangeRingingDevice(const QString& name) override;
    void didSelectCameraDevice(const QString& name) override;
    void didChangeInputVolume(float level) override;
    void didChangeOutputVolume(float level) override;
    void didChangeRingerVolume(float level) override;
    void didToggleSpeakerMute() override;

private:
    VQX3ConfigurationDevicesUpdater() = default;
    void observe();
    void refill(int type);
    void updateSpeakerIcon(double level);

    QPointer<VQX3CellWithAudioDevice> m_cells[5];
    std::weak_ptr<VQX3XSDConfigurationItem> m_items[5];
    std::vector<ObserverToken> m_observers;
};
