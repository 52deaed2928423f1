#include "VQX3ConfigurationDevicesUpdater.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"

#include <QHBoxLayout>

#include <cmath>

namespace {

std::shared_ptr<VQX3Devices> devices() { return VQX3Container::defaultContainer()->component<VQX3Devices>(); }

int sliderValue(double level) { return int(std::lround(level * VQX3CellWithAudioDevice::SliderMaximum)); }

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
    m_imageButton->setAccessibleName(QStringLiteral("Device"));
    m_comboBox = new QComboBox(this);
    m_comboBox->setPlaceholderText(
        VQX3LocalizedString("VQX3Common.combobox.nodevice.placeholder", "No device available"));
    m_comboBox->setMinimumWidth(200);
    m_comboBox->setAccessibleName(QStringLiteral("Device"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, SliderMaximum);
    m_slider->setAccessibleName(QStringLiteral("Volume"));
    row->addWidget(m_imageButton);
    row->addWidget(m_comboBox, 1);
    row->addWidget(m_slider, 1);
}

void VQX3CellWithAudioDevice::setImageName(const QString& name) {
    m_imageName = name;
    m_imageButton->setToolTip(name);
}

void VQX3CellWithAudioDevice::setEnabled(bool enabled) {
    m_slider->setEnabled(enabled);
    m_comboBox->setEnabled(enabled);
    m_imageButton->setEnabled(enabled);
}

std::shared_ptr<VQX3ConfigurationDevicesUpdater> VQX3ConfigurationDevicesUpdater::create() {
    std::shared_ptr<VQX3ConfigurationDevicesUpdater> updater(new VQX3ConfigurationDevicesUpdater());
    updater->observe();
    return updater;
}

VQX3ConfigurationDevicesUpdater::~VQX3ConfigurationDevicesUpdater() = default;

void VQX3ConfigurationDevicesUpdater::observe() {
    std::weak_ptr<VQX3ConfigurationDevicesUpdater> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    const QList<std::pair<QString, int>> lists = {
        {VQX3MicrophoneDeviceListChanged, Microphone}, {VQX3SpeakerDeviceListChanged, Speaker},
        {VQX3RingingDeviceListChanged, Ringer},        {VQX3MicrophoneDeviceChanged, Microphone},
        {VQX3SpeakerDeviceChanged, Speaker},           {VQX3RingingDeviceChanged, Ringer}};
    for (const auto& [name, type] : lists) {
        m_observers.push_back(center.addObserver(name, [weak, type = type](const Notification&) {
            if (auto self = weak.lock()) {
                self->refill(type);
            }
        }));
    }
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
            model->setTempMicrophoneVolume(model->getMicrophoneLevel());
        } else if (type == Speaker) {
            model->setTempSpeakerVolume(model->getSpeakerLevel());
            model->setLastTempSpeakerVolume(model->getSpeakerLevel());
        } else if (type == Ringer) {
            model->setTempRingerVolume(model->getRingerLevel());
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
        selection = nameOf(model->selectedMicrophoneDevice());
        pending = model->tempMicrophoneDevice();
        temporary = model->tempMicrophoneVolume();
        level = model->getMicrophoneLevel();
        break;
    case Speaker:
        names = model->outputDeviceNames();
        selection = nameOf(model->selectedSpeakerDevice());
        pending = model->tempSpeakerDevice();
        temporary = model->tempSpeakerVolume();
        level = model->getSpeakerLevel();
        break;
    case Ringer:
        names = model->ringingDeviceNames();
        selection = nameOf(model->selectedRingingDevice());
        pending = model->tempRingingDevice();
        temporary = model->tempRingerVolume();
        level = model->getRingerLevel();
        break;
    default:
        return;
    }
    // An unsaved choice stays shown while its device is still there; an unsaved level
    // stays unless the device it was set for has gone.
    const QString shown = !pending.isEmpty() && names.contains(pending) ? pending : selection;
    const QString levelDevice = pending.isEmpty() ? selection : pending;
    if (temporary && names.contains(levelDevice)) {
        level = *temporary;
    } else if (type == Microphone) {
        model->setTempMicrophoneVolume(level);
    } else if (type == Speaker) {
        model->setTempSpeakerVolume(level);
    } else {
        model->setTempRingerVolume(level);
    }
    QSignalBlocker blockCombo(cell->customComboBox());
    QSignalBlocker blockSlider(cell->volumeSlider());
    cell->customComboBox()->clear();
    cell->customComboBox()->addItems(names);
    cell->customComboBox()->setCurrentIndex(names.indexOf(shown));
    cell->volumeSlider()->setValue(sliderValue(level));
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
}

void VQX3ConfigurationDevicesUpdater::didChangeInputDevice(const QString& name) {
    if (auto model = devices()) {
        model->setTempMicrophoneDevice(name);
        model->setTempMicrophoneVolume(std::nullopt);
        refill(Microphone);
    }
}

void VQX3ConfigurationDevicesUpdater::didChangeOutputDevice(const QString& name) {
    if (auto model = devices()) {
        model->setTempSpeakerDevice(name);
        model->setTempSpeakerVolume(std::nullopt);
        refill(Speaker);
    }
}

void VQX3ConfigurationDevicesUpdater::didChangeRingingDevice(const QString& name) {
    if (auto model = devices()) {
        model->setTempRingingDevice(name);
        model->setTempRingerVolume(std::nullopt);
        refill(Ringer);
    }
}

void VQX3ConfigurationDevicesUpdater::didSelectCameraDevice(const QString& name) {
    if (auto model = devices()) {
        model->setTempCameraDevice(name);
    }
}

void VQX3ConfigurationDevicesUpdater::didChangeInputVolume(float level) {
    auto model = devices();
    auto* cell = m_cells[Microphone].data();
    if (model) {
        model->setTempMicrophoneVolume(level);
        if (cell) {
            model->setTempMicrophoneDevice(cell->customComboBox()->currentText());
        }
    }
}

void VQX3ConfigurationDevicesUpdater::didChangeOutputVolume(float level) {
    auto model = devices();
    auto* cell = m_cells[Speaker].data();
    if (model) {
        model->setTempSpeakerVolume(level);
        model->setLastTempSpeakerVolume(level);
        if (cell) {
            model->setTempSpeakerDevice(cell->customComboBox()->currentText());
        }
    }
    updateSpeakerIcon(level);
}

void VQX3ConfigurationDevicesUpdater::didChangeRingerVolume(float level) {
    auto model = devices();
    auto* cell = m_cells[Ringer].data();
    if (model) {
        model->setTempRingerVolume(level);
        if (cell) {
            model->setTempRingingDevice(cell->customComboBox()->currentText());
        }
    }
}

void VQX3ConfigurationDevicesUpdater::didToggleSpeakerMute() {
    auto model = devices();
    if (!model) {
        return;
    }
    const double current = model->tempSpeakerVolume().value_or(model->getSpeakerLevel());
    if (current != 0) {
        model->setLastTempSpeakerVolume(current);
        model->setTempSpeakerVolume(0);
    } else {
        model->setTempSpeakerVolume(model->lastTempSpeakerVolume());
    }
    const double level = model->tempSpeakerVolume().value_or(0);
    if (auto* cell = m_cells[Speaker].data()) {
        QSignalBlocker block(cell->volumeSlider());
        cell->volumeSlider()->setValue(sliderValue(level));
    }
    updateSpeakerIcon(level);
}

void VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices() {
    auto model = devices();
    if (!model) {
        return;
    }
    if (!model->tempMicrophoneDevice().isEmpty()) {
        model->changeMicrophoneDevice(model->tempMicrophoneDevice());
    }
    if (!model->tempSpeakerDevice().isEmpty()) {
        model->changeSpeakerDevice(model->tempSpeakerDevice());
    }
    if (!model->tempRingingDevice().isEmpty()) {
        model->changeRingingDevice(model->tempRingingDevice());
    }
    if (!model->tempCameraDevice().isEmpty()) {
        model->changeCameraDevice(model->tempCameraDevice());
    }
    if (auto level = model->tempMicrophoneVolume()) {
        model->setMicrophoneVolume(*level, nameOf(model->selectedMicrophoneDevice()));
    }
    if (auto level = model->tempSpeakerVolume()) {
        model->setSpeakerVolume(*level, nameOf(model->selectedSpeakerDevice()));
    }
    if (auto level = model->tempRingerVolume()) {
        model->setRingingVolume(*level, nameOf(model->selectedRingingDevice()));
    }
    model->clearTempDevicesSettings();
}
