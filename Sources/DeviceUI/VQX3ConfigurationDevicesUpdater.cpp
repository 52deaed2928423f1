#include "VQX3ConfigurationDevicesUpdater.h"

#include "VQX3CallingModeImages.h"
#include "VQX3DeviceSettingsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXAudioLevelMeter.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoSink.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Devices/VQX3Devices.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

int sliderValue(double level) { return int(std::lround(level * VQX3CellWithAudioDevice::SliderMaximum)); }

const QString SettingsEnableVideoKeyPath = QStringLiteral("videoConfiguration.enableVideo");
const QString SettingsReceivedNewConfigurationNotification = QStringLiteral("VQXLClientReceivedNewConfiguration");

template <class D>
QString nameOf(const std::shared_ptr<D>& device) {
    return device ? device->name() : QString();
}

} // namespace

VQX3CellWithAudioDevice::VQX3CellWithAudioDevice(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    m_imageButton = new QPushButton(this);
    m_imageButton->setFlat(true);
    m_imageButton->setFixedSize(24, 24);
    m_imageButton->setIconSize(QSize(20, 20));
    m_imageButton->setAccessibleName(QStringLiteral("Device"));
    m_comboBox = new VQX3DeviceComboBox(this);
    m_comboBox->setPlaceholderString(
        VQX3LocalizedString("VQX3Common.combobox.nodevice.placeholder", "No device available"));
    m_comboBox->setDeviceNames({}, QString());
    m_comboBox->setMinimumWidth(200);
    m_comboBox->setRowName(QStringLiteral("Device"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, SliderMaximum);
    m_slider->setAccessibleName(QStringLiteral("Volume"));
    row->addWidget(m_imageButton);
    row->addWidget(m_comboBox, 1);
    m_column = new QVBoxLayout();
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(2);
    m_column->addWidget(m_slider);
    row->addLayout(m_column, 1);
}

VQX3CellWithAudioDevice::~VQX3CellWithAudioDevice() = default;

void VQX3CellWithAudioDevice::showLevelOfMicrophone(const QString& deviceId) {
    if (!m_levelMeter) {
        m_levelMeter = new QProgressBar(this);
        m_levelMeter->setObjectName(VQX3AutomationSettingsMicrophoneLevelIdentifier);
        m_levelMeter->setRange(0, LevelMaximum);
        m_levelMeter->setValue(0);
        m_levelMeter->setTextVisible(false);
        m_levelMeter->setFixedHeight(6);
        m_levelMeter->setAccessibleName(
            VQX3LocalizedString("VQX3ConfigurationDevicesUpdater.microphoneLevel", "Microphone level"));
        m_column->addWidget(m_levelMeter);
    }
    if (deviceId == m_levelDevice && m_meter) {
        return;
    }
    m_levelDevice = deviceId;
    if (m_readingLevel) {
        startLevel();
    }
}

void VQX3CellWithAudioDevice::setLevel(double fraction) {
    if (m_levelMeter) {
        m_levelMeter->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * LevelMaximum)));
    }
}

void VQX3CellWithAudioDevice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_levelMeter) {
        startLevel();
    }
}

void VQX3CellWithAudioDevice::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopLevel();
}

void VQX3CellWithAudioDevice::startLevel() {
    if (!m_meter) {
        QPointer<VQX3CellWithAudioDevice> guard(this);
        m_meter = std::make_unique<KXAudioLevelMeter>([guard](double fraction) {
            if (guard) {
                guard->setLevel(fraction);
            }
        });
    }
    m_readingLevel = true;
    m_meter->start(m_levelDevice);
}

void VQX3CellWithAudioDevice::stopLevel() {
    m_readingLevel = false;
    if (m_meter) {
        m_meter->stop();
    }
    setLevel(0);
}

void VQX3CellWithAudioDevice::setImageName(const QString& name) {
    m_imageName = name;
    const QImage image = VQX3CallingModeImages::imageNamed(name, m_imageButton->iconSize().height());
    m_imageButton->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

void VQX3CellWithAudioDevice::setEnabled(bool enabled) {
    m_slider->setEnabled(enabled);
    m_comboBox->setEnabled(enabled);
    m_imageButton->setEnabled(enabled);
}

std::shared_ptr<VQX3ConfigurationDevicesUpdater>
VQX3ConfigurationDevicesUpdater::create(std::shared_ptr<VQX3CallsSession> session) {
    std::shared_ptr<VQX3ConfigurationDevicesUpdater> updater(new VQX3ConfigurationDevicesUpdater(std::move(session)));
    updater->observe();
    return updater;
}

VQX3ConfigurationDevicesUpdater::~VQX3ConfigurationDevicesUpdater() = default;

std::shared_ptr<VQX3Devices> VQX3ConfigurationDevicesUpdater::devices() const {
    return m_session ? m_session->devices() : nullptr;
}

bool VQX3ConfigurationDevicesUpdater::allowsChangeCameraSettings() const {
    return !m_session || m_session->videoFeatureManager().allowsChangeCameraSettings();
}

void VQX3ConfigurationDevicesUpdater::observe() {
    std::weak_ptr<VQX3ConfigurationDevicesUpdater> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    const QList<std::pair<QString, int>> lists = {{VQX3MicrophoneDeviceListChanged, Microphone},
                                                  {VQX3SpeakerDeviceListChanged, Speaker},
                                                  {VQX3RingingDeviceListChanged, Ringer}};
    for (const auto& [name, type] : lists) {
        m_observers.push_back(center.addObserver(name, [weak, type = type](const Notification&) {
            if (auto self = weak.lock()) {
                self->refill(type);
            }
        }));
    }
    const QList<std::pair<QString, int>> selections = {{VQX3MicrophoneDeviceChanged, Microphone},
                                                       {VQX3SpeakerDeviceChanged, Speaker},
                                                       {VQX3RingingDeviceChanged, Ringer}};
    for (const auto& [name, type] : selections) {
        m_observers.push_back(center.addObserver(name, [weak, type = type](const Notification& n) {
            if (auto self = weak.lock()) {
                self->selectionChanged(type, n.object);
            }
        }));
    }
    const QList<std::pair<QString, int>> volumes = {{VQX3MicrophoneVolumeChanged, Microphone},
                                                    {VQX3SpeakerVolumeChanged, Speaker},
                                                    {VQX3RingingVolumeChanged, Ringer}};
    for (const auto& [name, type] : volumes) {
        m_observers.push_back(center.addObserver(name, [weak, type = type](const Notification&) {
            if (auto self = weak.lock()) {
                self->volumeChanged(type);
            }
        }));
    }
    auto on = [&](const QString& name, std::function<void(VQX3ConfigurationDevicesUpdater&, const Notification&)> f) {
        m_observers.push_back(center.addObserver(name, [weak, f](const Notification& n) {
            if (auto self = weak.lock()) {
                f(*self, n);
            }
        }));
    };
    on(VQX3CameraDeviceListChanged, [](VQX3ConfigurationDevicesUpdater& self, const Notification&) {
        self.updateVideoDeviceCell(self.m_cameraCell, self.m_cameraItem.lock());
    });
    on(VQX3DevicesDidChangeCameraNotification, [](VQX3ConfigurationDevicesUpdater& self, const Notification& n) {
        if (n.object.typeId() == QMetaType::QString) {
            self.refillCameras(n.object.toString());
        }
    });
    for (const QString& name : {VQX3CallDidEndNotification, VQX3NotificationCallDidEstablish,
                                VQX3CallDidEscalateToVideoNotification, VQX3CallDidDeescalateToAudioNotification}) {
        on(name, [](VQX3ConfigurationDevicesUpdater& self, const Notification&) { self.updateVideoSettingState(); });
    }
    on(SettingsReceivedNewConfigurationNotification,
       [](VQX3ConfigurationDevicesUpdater& self, const Notification& n) { self.newVqxlConfiguration(n.object); });
    // The popover and the page share one capturer: while the popover shows its own
    // preview the page shows its cover.
    on(VQX3DeviceSettingsPopUpDidStartLocalPreviewNotification,
       [](VQX3ConfigurationDevicesUpdater& self, const Notification&) {
           self.m_pagePreviewRunning = false;
           if (auto* cell = self.m_cameraCell.data()) {
               cell->togglePreview(false);
           }
       });
    on(VQX3DeviceSettingsPopUpDidEndLocalPreviewNotification,
       [](VQX3ConfigurationDevicesUpdater& self, const Notification&) {
           auto* cell = self.m_cameraCell.data();
           if (!cell) {
               return;
           }
           self.startPreviewRenderingFromCameraWithName(cell->customComboBox()->currentText());
           // During a call no preview may run: the cover stays.
           cell->togglePreview(self.allowsChangeCameraSettings());
       });
}

void VQX3ConfigurationDevicesUpdater::updateAudioDeviceCell(VQX3CellWithAudioDevice* cell,
                                                            const std::shared_ptr<VQX3XSDConfigurationItem>& item) {
    if (!cell || !item) {
        return;
    }
    const int type = int(item->audioDeviceConfigurationType());
    if (type < Microphone || type > NotificationSound) {
        return;
    }
    m_cells[type] = cell;
    m_items[type] = item;
    static const char* images[5] = {"", "configuration-microphone-active", "", "configuration-ringer-active",
                                    "configuration-notification-active"};
    if (type != Speaker) {
        cell->setImageName(QString::fromLatin1(images[type]));
    } else {
        std::weak_ptr<VQX3ConfigurationDevicesUpdater> weak = weak_from_this();
        QObject::disconnect(cell->deviceImageButton(), nullptr, nullptr, nullptr);
        QObject::connect(cell->deviceImageButton(), &QPushButton::clicked, cell, [weak] {
            if (auto self = weak.lock()) {
                self->didToggleSpeakerMute();
            }
        });
    }
    // A fresh row starts from the model's current levels.
    if (auto model = devices()) {
        if (type == Microphone) {
            model->tempSettings().setTempMicrophoneVolume(model->volumes().getMicrophoneLevel());
        } else if (type == Speaker) {
            model->tempSettings().setTempSpeakerVolume(model->volumes().getSpeakerLevel());
            model->tempSettings().setLastTempSpeakerVolume(model->volumes().getSpeakerLevel());
        } else if (type == Ringer) {
            model->tempSettings().setTempRingerVolume(model->volumes().getRingerLevel());
        }
    }
    refill(type);
}

void VQX3ConfigurationDevicesUpdater::refill(int type) {
    auto* cell = m_cells[type].data();
    auto model = devices();
    if (!cell || !model) {
        return;
    }
    QStringList names;
    QString selection;
    QString pending;
    std::optional<double> temporary;
    double level = 0;
    switch (type) {
    case Microphone:
        names = model->inputDeviceNames();
        selection = model->selectedMicrophoneName();
        pending = model->tempSettings().tempMicrophoneDevice();
        temporary = model->tempSettings().tempMicrophoneVolume();
        level = model->volumes().getMicrophoneLevel();
        break;
    case Speaker:
        names = model->outputDeviceNames();
        selection = model->selectedSpeakerName();
        pending = model->tempSettings().tempSpeakerDevice();
        temporary = model->tempSettings().tempSpeakerVolume();
        level = model->volumes().getSpeakerLevel();
        break;
    case Ringer:
        names = model->ringingDeviceNames();
        selection = model->selectedRingingName();
        pending = model->tempSettings().tempRingingDevice();
        temporary = model->tempSettings().tempRingerVolume();
        level = model->volumes().getRingerLevel();
        break;
    default: {
        // The notification device is a preference of its own: no list, no selection, level 0.
        QSignalBlocker blockSlider(cell->volumeSlider());
        cell->customComboBox()->showDevice(QString());
        cell->volumeSlider()->setValue(0);
        return;
    }
    }
    // An unsaved choice stays shown while its device is still there; an unsaved level
    // stays unless the device it was set for has gone.
    const QString shown = !pending.isEmpty() && names.contains(pending) ? pending : selection;
    const QString levelDevice = pending.isEmpty() ? selection : pending;
    if (temporary && names.contains(levelDevice)) {
        level = *temporary;
    } else if (type == Microphone) {
        model->tempSettings().setTempMicrophoneVolume(level);
    } else if (type == Speaker) {
        model->tempSettings().setTempSpeakerVolume(level);
    } else {
        model->tempSettings().setTempRingerVolume(level);
    }
    m_seenSelection[type] = selection;
    m_seenLevel[type] = currentLevel(type);
    QSignalBlocker blockSlider(cell->volumeSlider());
    cell->customComboBox()->setDeviceNames(names, shown);
    cell->volumeSlider()->setValue(sliderValue(level));
    if (type == Speaker) {
        updateSpeakerIcon(level);
    }
    if (type == Microphone) {
        // The meter reads the microphone the row shows (the system's default for its entry).
        const auto microphone = model->microphoneDeviceWithName(shown);
        cell->showLevelOfMicrophone(microphone ? microphone->guid() : QString());
    }
}

double VQX3ConfigurationDevicesUpdater::currentLevel(int type) const {
    auto model = devices();
    if (!model) {
        return 0;
    }
    switch (type) {
    case Microphone:
        return model->volumes().getMicrophoneLevel();
    case Speaker:
        return model->volumes().getSpeakerLevel();
    case Ringer:
        return model->volumes().getRingerLevel();
    default:
        return 0;
    }
}

void VQX3ConfigurationDevicesUpdater::selectionChanged(int type, const QVariant& object) {
    auto model = devices();
    if (!m_cells[type] || !model || object.typeId() != QMetaType::QString) {
        return;
    }
    if (object.toString() != m_seenSelection[type]) {
        // Done must not take back what the user just chose in the popover or the menu.
        if (type == Microphone) {
            model->tempSettings().setTempMicrophoneDevice(QString());
        } else if (type == Speaker) {
            model->tempSettings().setTempSpeakerDevice(QString());
        } else if (type == Ringer) {
            model->tempSettings().setTempRingingDevice(QString());
        }
    }
    refill(type);
}

void VQX3ConfigurationDevicesUpdater::volumeChanged(int type) {
    auto* cell = m_cells[type].data();
    auto model = devices();
    if (!cell || !model) {
        return;
    }
    const double level = currentLevel(type);
    if (std::abs(level - m_seenLevel[type]) < 1e-6) {
        return;
    }
    m_seenLevel[type] = level;
    // The slider shows the level Done applies: the one set elsewhere.
    if (type == Microphone) {
        model->tempSettings().setTempMicrophoneVolume(level);
    } else if (type == Speaker) {
        model->tempSettings().setTempSpeakerVolume(level);
        model->tempSettings().setLastTempSpeakerVolume(level);
    } else if (type == Ringer) {
        model->tempSettings().setTempRingerVolume(level);
    }
    {
        QSignalBlocker block(cell->volumeSlider());
        cell->volumeSlider()->setValue(sliderValue(level));
    }
    if (type == Speaker) {
        updateSpeakerIcon(level);
    }
}

void VQX3ConfigurationDevicesUpdater::updateSpeakerIcon(double level) {
    if (auto* cell = m_cells[Speaker].data()) {
        cell->setImageName(level > 0 ? QStringLiteral("configuration-speaker-active")
                                     : QStringLiteral("configuration-speaker-muted"));
    }
}

void VQX3ConfigurationDevicesUpdater::clearDevicesToUpdate() {
    for (int type = 0; type < 5; ++type) {
        m_cells[type] = nullptr;
        m_items[type].reset();
    }
    stopPagePreview();
    QObject::disconnect(m_cameraCellGone);
    m_cameraCell = nullptr;
    m_cameraItem.reset();
}

void VQX3ConfigurationDevicesUpdater::setCameraCellView(VQX3CellWithVideoDevice* cell) {
    if (cell == m_cameraCell) {
        return;
    }
    stopPagePreview();
    QObject::disconnect(m_cameraCellGone);
    m_cameraCell = cell;
    if (cell) {
        // A row that goes away with its page takes its preview with it.
        std::weak_ptr<VQX3ConfigurationDevicesUpdater> weak = weak_from_this();
        m_cameraCellGone = QObject::connect(cell, &QObject::destroyed, [weak] {
            if (auto self = weak.lock()) {
                self->stopPagePreview();
            }
        });
    }
}

void VQX3ConfigurationDevicesUpdater::updateVideoDeviceCell(VQX3CellWithVideoDevice* cell,
                                                            const std::shared_ptr<VQX3XSDConfigurationItem>&) {
    auto model = devices();
    if (!cell || !model) {
        return;
    }
    const auto selected = model->selectedCameraDevice();
    QString shown = selected ? selected->localizedName() : QString();
    // An unsaved camera choice stays shown while that camera is there.
    const QString pending = model->tempSettings().tempCameraDevice();
    const QStringList names = model->cameraDeviceNames();
    if (!pending.isEmpty() && names.contains(pending)) {
        shown = pending;
    }
    cell->customComboBox()->setDeviceNames(names, shown);
}

void VQX3ConfigurationDevicesUpdater::refillCameras(const QString& selection) {
    auto* cell = m_cameraCell.data();
    auto model = devices();
    if (!cell || !model) {
        return;
    }
    const QStringList names = model->cameraDeviceNames();
    cell->customComboBox()->setDeviceNames(names, selection);
}

void VQX3ConfigurationDevicesUpdater::startPreviewRenderingFromCameraWithName(const QString& name) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startPreviewRenderingFromCameraWithName:"));
    auto* cell = m_cameraCell.data();
    auto model = devices();
    if (!cell || !model || !allowsChangeCameraSettings()) {
        return;
    }
    model->startVideoCapturer(model->cameraDeviceWithName(name));
    model->connectVideoCapturerWithLocalSink(cell->localVideoSink());
    m_pagePreviewRunning = true;
}

void VQX3ConfigurationDevicesUpdater::stopPagePreview() {
    if (!m_pagePreviewRunning) {
        return;
    }
    m_pagePreviewRunning = false;
    // The capturer is the page's only while no call sends video.
    auto model = devices();
    if (model && allowsChangeCameraSettings()) {
        model->connectVideoCapturerWithLocalSink(std::weak_ptr<KXVideoSink>());
        model->stopVideoCapturer();
    }
}

void VQX3ConfigurationDevicesUpdater::updateVideoSettingState() {
    auto* cell = m_cameraCell.data();
    if (!cell) {
        return;
    }
    const bool allowed = allowsChangeCameraSettings();
    if (!allowed) {
        // The call owns the capturer now.
        m_pagePreviewRunning = false;
    }
    if (allowed && !cell->hasActivePreview() && cell->customComboBox()->currentIndex() >= 0) {
        startPreviewRenderingFromCameraWithName(cell->customComboBox()->currentText());
    }
    cell->setEnabled(allowed);
}

void VQX3ConfigurationDevicesUpdater::newVqxlConfiguration(const QVariant& configuration) {
    std::shared_ptr<VQXLXSDConfigurationData> data;
    if (configuration.canConvert<std::shared_ptr<VQXLXSDConfigurationData>>()) {
        data = configuration.value<std::shared_ptr<VQXLXSDConfigurationData>>();
    } else if (!configuration.isValid()) {
        // Posted without its data: the client's configuration is the new one.
        auto client = m_session ? m_session->client() : nullptr;
        auto manager = client ? client->configurationManager() : nullptr;
        data = manager ? manager->configurationData() : nullptr;
    }
    if (!data) {
        return;
    }
    const bool enabled = data->valueForKeyPath(SettingsEnableVideoKeyPath).toBool();
    if (auto item = m_videoEnabledItem.lock()) {
        if (auto library = std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(item->vqxlConfig())) {
            library->setValue(enabled);
        }
    }
    if (auto* cell = m_videoEnabledCell.data()) {
        cell->setChecked(enabled);
    }
}

void VQX3ConfigurationDevicesUpdater::didChangeInputDevice(const QString& name) {
    if (auto model = devices()) {
        model->tempSettings().setTempMicrophoneDevice(name);
        updateVolumeSlider(Microphone);
        if (auto* cell = m_cells[Microphone].data()) {
            const auto microphone = model->microphoneDeviceWithName(name);
            cell->showLevelOfMicrophone(microphone ? microphone->guid() : QString());
        }
    }
}

void VQX3ConfigurationDevicesUpdater::didChangeOutputDevice(const QString& name) {
    if (auto model = devices()) {
        model->tempSettings().setTempSpeakerDevice(name);
        updateVolumeSlider(Speaker);
    }
}

void VQX3ConfigurationDevicesUpdater::didChangeRingingDevice(const QString& name) {
    if (auto model = devices()) {
        model->tempSettings().setTempRingingDevice(name);
        updateVolumeSlider(Ringer);
    }
}

void VQX3ConfigurationDevicesUpdater::updateVolumeSlider(int type) {
    auto* cell = m_cells[type].data();
    auto model = devices();
    if (!cell || !model) {
        return;
    }
    // The row shows the device just chosen, however the choice reached the updater.
    const QString chosen = type == Microphone ? model->tempSettings().tempMicrophoneDevice()
                           : type == Speaker  ? model->tempSettings().tempSpeakerDevice()
                                              : model->tempSettings().tempRingingDevice();
    if (cell->customComboBox()->deviceNames().contains(chosen)) {
        cell->customComboBox()->showDevice(chosen);
    }
    const double level = currentLevel(type);
    if (type == Speaker) {
        model->tempSettings().setTempSpeakerVolume(level);
        model->tempSettings().setLastTempSpeakerVolume(level);
        updateSpeakerIcon(level);
    }
    QSignalBlocker block(cell->volumeSlider());
    cell->volumeSlider()->setValue(sliderValue(level));
}

void VQX3ConfigurationDevicesUpdater::didSelectCameraDevice(const QString& name) {
    if (auto model = devices()) {
        model->tempSettings().setTempCameraDevice(name);
        startPreviewRenderingFromCameraWithName(name);
    }
}

void VQX3ConfigurationDevicesUpdater::didChangeInputVolume(float level) {
    auto model = devices();
    auto* cell = m_cells[Microphone].data();
    if (model) {
        model->tempSettings().setTempMicrophoneVolume(level);
        if (cell) {
            model->tempSettings().setTempMicrophoneDevice(cell->customComboBox()->currentText());
        }
    }
}

void VQX3ConfigurationDevicesUpdater::didChangeOutputVolume(float level) {
    auto model = devices();
    auto* cell = m_cells[Speaker].data();
    if (model) {
        model->tempSettings().setTempSpeakerVolume(level);
        model->tempSettings().setLastTempSpeakerVolume(level);
        if (cell) {
            model->tempSettings().setTempSpeakerDevice(cell->customComboBox()->currentText());
        }
    }
    updateSpeakerIcon(level);
}

void VQX3ConfigurationDevicesUpdater::didChangeRingerVolume(float level) {
    auto model = devices();
    auto* cell = m_cells[Ringer].data();
    if (model) {
        model->tempSettings().setTempRingerVolume(level);
        if (cell) {
            model->tempSettings().setTempRingingDevice(cell->customComboBox()->currentText());
        }
    }
}

void VQX3ConfigurationDevicesUpdater::didToggleSpeakerMute() {
    auto model = devices();
    if (!model) {
        return;
    }
    const double current = model->tempSettings().tempSpeakerVolume().value_or(model->volumes().getSpeakerLevel());
    if (current != 0) {
        model->tempSettings().setLastTempSpeakerVolume(current);
        model->tempSettings().setTempSpeakerVolume(0);
    } else {
        model->tempSettings().setTempSpeakerVolume(model->tempSettings().lastTempSpeakerVolume());
    }
    const double level = model->tempSettings().tempSpeakerVolume().value_or(0);
    if (auto* cell = m_cells[Speaker].data()) {
        QSignalBlocker block(cell->volumeSlider());
        cell->volumeSlider()->setValue(sliderValue(level));
    }
    updateSpeakerIcon(level);
}

void VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(VQX3CallsSession& session) {
    auto model = session.devices();
    if (!model) {
        return;
    }
    // Only choices that differ from the selection change anything; a volume goes to the
    // device chosen with it (none chosen: the one in use).
    auto differs = [](const QString& chosen, const QString& selected) {
        return !chosen.isEmpty() && chosen != selected;
    };
    auto& temp = model->tempSettings();
    const auto chosenOr = [](const QString& chosen, const QString& inUse) { return chosen.isEmpty() ? inUse : chosen; };
    // During a call the camera belongs to the call: a camera choice waits for none.
    const auto camera = model->selectedCameraDevice();
    if (session.videoFeatureManager().allowsChangeCameraSettings() &&
        differs(temp.tempCameraDevice(), camera ? camera->localizedName() : QString())) {
        model->changeCameraDevice(temp.tempCameraDevice());
    }
    if (differs(temp.tempMicrophoneDevice(), model->selectedMicrophoneName())) {
        model->changeMicrophoneDevice(temp.tempMicrophoneDevice());
    }
    if (auto level = temp.tempMicrophoneVolume()) {
        model->volumes().setMicrophoneVolume(
            *level, chosenOr(temp.tempMicrophoneDevice(), nameOf(model->selectedMicrophoneDevice())));
    }
    if (differs(temp.tempSpeakerDevice(), model->selectedSpeakerName())) {
        model->changeSpeakerDevice(temp.tempSpeakerDevice());
    }
    if (auto level = temp.tempSpeakerVolume()) {
        model->volumes().setSpeakerVolume(*level,
                                          chosenOr(temp.tempSpeakerDevice(), nameOf(model->selectedSpeakerDevice())));
    }
    if (differs(temp.tempRingingDevice(), model->selectedRingingName())) {
        model->changeRingingDevice(temp.tempRingingDevice());
    }
    if (auto level = temp.tempRingerVolume()) {
        model->volumes().setRingingVolume(*level,
                                          chosenOr(temp.tempRingingDevice(), nameOf(model->selectedRingingDevice())));
    }
    model->tempSettings().clearTempDevicesSettings();
}
