/*
 * Builds the device popover and keeps its pickers, level sliders, mute button and camera preview
 * in step with the device model. User actions go through changeDevice and sliderChanged to the
 * model; changes in the model come back as notifications that refill a picker, select a device by
 * name or reload a level. The name lists in m_names are shared state: setupComboBox fills them,
 * and the sliders and the preview cover read them, so a list must be filled before its dependants
 * are refreshed. popoverDidOpen loads everything and may start the preview, and popoverDidClose
 * releases the camera again.
 */
#include "VQX3DeviceSettingsViewController.h"

#include "VQX3ComboBoxAvSettings.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Sliders.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Serves both as the placeholder of an empty picker and as the text adjustWidth measures, so the
// width is computed for the very string that is shown.
QString noDeviceText() {
    return VQX3LocalizedString("VQX3Common.combobox.nodevice.placeholder.select", "No device available");
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Every mode other than Full gets the meeting-only layout, which has no ringer picker and no
// calling mode section.
QString VQX3DeviceSettingsViewController::layoutNameForApplicationMode(VQXLApplicationMode applicationMode) {
    return applicationMode == VQXLApplicationMode::Full ? FullLayoutName : MeetingOnlyLayoutName;
}

// The calling mode services are made from m_session, not from the parameter, which is empty after
// the move. Members are initialised in declaration order, so m_session has to stay declared before
// m_callingModeServices. The final layout call collapses the additional controls area, since no
// control is set yet.
VQX3DeviceSettingsViewController::VQX3DeviceSettingsViewController(std::shared_ptr<VQX3CallsSession> session,
                                                                   VQX3AlertHandler& alerts, const QString& layoutName,
                                                                   QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_alerts(alerts),
      m_callingModeServices(callingModeServicesOver(m_session)), m_layoutName(layoutName) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationDeviceSettingsViewIdentifier);
    buildView();
    registerNotifications();
    updateAdditionalViewLayout();
}

// Pairs with the addObserver call in buildVideoSwitch, which registered this as the key. m_session
// is still alive here because members are destroyed after the destructor body.
VQX3DeviceSettingsViewController::~VQX3DeviceSettingsViewController() {
    m_session->videoFeatureManager().removeObserver(this);
}

// Asked from the session on each use instead of being cached. The result may be null, and the
// callers here check for that.
std::shared_ptr<VQX3Devices> VQX3DeviceSettingsViewController::devices() const { return m_session->devices(); }

// Returns nullopt when the text fits, so the caller leaves the grid alone. Otherwise the overhang
// is added to the base: a text of 180 in a room of 150 gives BaseWidthConstant + 30, with any
// fraction cut off.
std::optional<int> VQX3DeviceSettingsViewController::adjustedWidthConstant(double textWidth, double room) {
    if (textWidth <= room) {
        return std::nullopt;
    }
    return int(textWidth - room + BaseWidthConstant);
}

// Needs the microphone picker and the preview to exist, so buildView calls it after both are
// built.
void VQX3DeviceSettingsViewController::adjustWidth(QGridLayout* grid) {
    auto* picker = m_microphoneComboBox.data();
    if (!picker || !m_videoPreviewContainer) {
        return;
    }
    // The pickers are as wide as the preview; their text room leaves out the arrow.
    QStyleOptionComboBox option;
    option.initFrom(picker);
    // The picker has not been laid out yet, so its real width cannot be used; the style is asked
    // about a picker of the preview's fixed width instead.
    option.rect = QRect(0, 0, m_videoPreviewContainer->width(), picker->sizeHint().height());
    const QRect title =
        picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker);
    const double room = title.width() - picker->arrowImageWidth();
    const double textWidth = picker->fontMetrics().horizontalAdvance(noDeviceText());
    m_widthConstant = adjustedWidthConstant(textWidth, room);
    if (m_widthConstant) {
        grid->setColumnMinimumWidth(0, *m_widthConstant);
        updateGeometry();
    }
}

// The order of the calls is the order on screen, because each step takes the next free grid row
// through the shared row counter. Controls are connected last, since connectControls skips any
// that are still null.
void VQX3DeviceSettingsViewController::buildView() {
    const bool full = m_layoutName == FullLayoutName;
    setAttribute(Qt::WA_StyledBackground, true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;

    // Adds a caption, a picker and, if slider is not null, a level slider, whose pointer is handed
    // back through that argument. withMute has an effect only together with a slider.
    auto addPicker = [&](const QString& caption, const QString& identifier, const QString& accessible,
                         VQX3DeviceSettingsSlider** slider, bool withMute) {
        grid->addWidget(captionLabel(caption, this), row++, 0, 1, 2);
        auto* combo = new VQX3ComboBoxAvSettings(this);
        combo->setObjectName(identifier);
        combo->setAccessibleName(accessible);
        grid->addWidget(combo, row++, 0, 1, 2);
        if (slider) {
            auto* s = new VQX3DeviceSettingsSlider(this);
            s->setOrientation(Qt::Horizontal);
            s->setRange(0, SliderMaximum);
            s->setObjectName(identifier + QStringLiteral("Slider"));
            s->setAccessibleName(accessible + QStringLiteral(" level"));
            s->setMinimumHeight(18);
            s->setKnobImageName(QStringLiteral("avsett-slider-knob"));
            s->setVolumeColorName(QStringLiteral("VQX3Azure"));
            s->setBackgroundColorName(QStringLiteral("VQX3BlueGray"));
            *slider = s;
            if (withMute) {
                auto* mute = new QPushButton(this);
                mute->setObjectName(VQX3AutomationAVSettingsSpeakerMuteIdentifier);
                mute->setAccessibleName(VQX3LocalizedString("VQX3DeviceSettings.speaker.mute", "Mute speaker"));
                mute->setFlat(true);
                mute->setFixedSize(24, 24);
                mute->setIconSize(QSize(20, 20));
                m_speakerMuteButton = mute;
                // The button and the slider share one row, so only the second addWidget advances
                // the counter.
                grid->addWidget(mute, row, 0);
                grid->addWidget(s, row++, 1);
            } else {
                grid->addWidget(s, row++, 0, 1, 2);
            }
        }
        return combo;
    };

    // One variable serves all the calls and is overwritten by each, so its value must be copied to
    // the member before the next addPicker.
    VQX3DeviceSettingsSlider* slider = nullptr;
    m_microphoneComboBox = addPicker(VQX3LocalizedString("VQX3DeviceSettings.microphone", "Microphone"),
                                     MicrophoneIdentifier, QStringLiteral("Microphone"), &slider, false);
    m_microphoneSlider = slider;
    m_speakerComboBox = addPicker(VQX3LocalizedString("VQX3DeviceSettings.speaker", "Speaker"), SpeakerIdentifier,
                                  QStringLiteral("Speaker"), &slider, true);
    m_speakerSlider = slider;
    if (full) {
        m_ringingComboBox = addPicker(VQX3LocalizedString("VQX3DeviceSettings.ringer", "Ringer"), RingerIdentifier,
                                      QStringLiteral("Ringer"), &slider, false);
        m_ringingSlider = slider;
    }
    buildVideoSwitch(grid, row);
    m_videoComboBox = addPicker(VQX3LocalizedString("VQX3DeviceSettings.camera", "Camera"), CameraIdentifier,
                                QStringLiteral("Camera"), nullptr, false);
    buildPreview(grid, row, full);

    if (full) {
        buildCallingModeSection(grid, row);
    }

    m_additionalControlsContainer = new QWidget(this);
    m_additionalControlsContainer->setObjectName(VQX3AutomationDeviceSettingsAdditionalControlsIdentifier);
    grid->addWidget(m_additionalControlsContainer, row++, 0, 1, 2);
    // Spare width goes to column 1, so it widens the speaker slider and not the mute button beside
    // it.
    grid->setColumnStretch(1, 1);
    adjustWidth(grid);
    connectControls();
    updateSpeakerImage();
}

// The preview area, aspect-fitted by the capturer's frames; the cover stands in
// for it while no camera is there.
void VQX3DeviceSettingsViewController::buildPreview(QGridLayout* grid, int& row, bool full) {
    auto* preview = new VQX3VideoPreviewView(this);
    preview->setObjectName(VQX3AutomationAVSettingsVideoPreviewIdentifier);
    // The width is also the reference for the pickers in adjustWidth. The full layout has more
    // rows, and its preview is 20 pixels lower.
    preview->setFixedSize(232, full ? 130 : 150);
    preview->setAttribute(Qt::WA_StyledBackground, true);
    // Only the container's own background: the cover's message must not inherit it.
    preview->setStyleSheet(
        QStringLiteral("#%1 { background: %2; }")
            .arg(preview->objectName(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")).name()));
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    // A child of the preview that fills it through the layout, so it hides the picture whenever
    // updatePreviewState makes it visible.
    m_coverView = new VQX3CoverView(std::nullopt,
                                    VQX3LocalizedString("VQX3DeviceSettingsViewController.cameraPreviewNotAvailable",
                                                        "Camera preview is not available"),
                                    VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")),
                                    VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")), 0.6, preview);
    m_coverView->setObjectName(VQX3AutomationDeviceSettingsPreviewCoverIdentifier);
    previewLayout->addWidget(m_coverView);
    m_videoPreviewContainer = preview;
    grid->addWidget(preview, row++, 0, 1, 2, Qt::AlignHCenter);
}

// The pickers choose a device, the sliders set its level and the mute button mutes the speaker.
void VQX3DeviceSettingsViewController::connectControls() {
    // Skips a null picker, as the ringer is in the meeting-only layout. QComboBox emits activated
    // only for a user's choice, so filling or selecting from code does not come back as a device
    // change.
    auto connectPicker = [this](VQX3ComboBoxAvSettings* combo, int kind) {
        if (combo) {
            connect(combo, &QComboBox::activated, this, [this, kind](int index) { changeDevice(kind, index); });
            auto rowsChanged = [] { VQX3Log::debug("[%@] changed number of devices", ClassName); };
            connect(combo->model(), &QAbstractItemModel::rowsInserted, this, rowsChanged);
            connect(combo->model(), &QAbstractItemModel::rowsRemoved, this, rowsChanged);
        }
    };
    connectPicker(m_microphoneComboBox, Microphone);
    connectPicker(m_speakerComboBox, Speaker);
    connectPicker(m_ringingComboBox, Ringing);
    connectPicker(m_videoComboBox, Camera);
    auto connectSlider = [this](VQX3DeviceSettingsSlider* s, int kind) {
        if (s) {
            // Only the user's moves reach the model; loading a level does not.
            connect(s, &QSlider::sliderMoved, this, [this, kind](int value) { sliderChanged(kind, value); });
            // Covers keys and clicks on the groove, which do not emit sliderMoved. Qt emits this
            // signal before value() is updated, so the new level must be read from
            // sliderPosition(). While the knob is dragged sliderMoved already reports the moves,
            // and the check avoids sending them twice.
            connect(s, &QSlider::actionTriggered, this, [this, s, kind](int) {
                if (!s->isSliderDown()) {
                    sliderChanged(kind, s->sliderPosition());
                }
            });
        }
    };
    connectSlider(m_microphoneSlider, Microphone);
    connectSlider(m_speakerSlider, Speaker);
    connectSlider(m_ringingSlider, Ringing);
    if (m_speakerMuteButton) {
        // Nothing is redrawn here; the icon follows in the handler of VQX3SpeakerVolumeChanged.
        connect(m_speakerMuteButton, &QPushButton::clicked, this, [this] {
            if (auto model = devices()) {
                model->volumes().toggleMuteSpeaker();
            }
        });
    }
}

// Connects the model's notifications to the controls. The reactions capture this directly, which
// is valid only because the wrapper in on checks the QPointer before it calls them.
void VQX3DeviceSettingsViewController::registerNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    auto on = [&](const QString& name, std::function<void(const Notification&)> reaction) {
        QPointer<VQX3DeviceSettingsViewController> guard(this);
        m_observers.push_back(center.addObserver(name, [guard, reaction](const Notification& n) {
            if (guard) {
                reaction(n);
            }
        }));
    };
    // Makes a handler that selects the named device and then runs after, if there is one. Levels
    // are read again at that point because the newly selected device may have a different one.
    auto selection = [this](int kind, std::function<void()> after) {
        return [this, kind, after](const Notification& n) {
            // Only a device name is a selection; anything else is ignored.
            if (n.object.typeId() != QMetaType::QString) {
                return;
            }
            selectDeviceItemWithName(n.object.toString(), kind);
            if (after) {
                after();
            }
        };
    };
    on(VQX3MicrophoneDeviceListChanged, [this](const Notification&) { setupComboBox(Microphone); });
    on(VQX3SpeakerDeviceListChanged, [this](const Notification&) { setupComboBox(Speaker); });
    on(VQX3RingingDeviceListChanged, [this](const Notification&) { setupComboBox(Ringing); });
    // The cover depends on whether the camera list is empty, so the list has to be refilled before
    // the cover is updated.
    on(VQX3CameraDeviceListChanged, [this](const Notification&) {
        setupComboBox(Camera);
        updatePreviewState();
    });
    on(VQX3MicrophoneDeviceChanged, selection(Microphone, [this] { setupMicrophoneSlider(); }));
    on(VQX3SpeakerDeviceChanged, selection(Speaker, [this] {
           setupSpeakerSlider();
           updateSpeakerImage();
       }));
    on(VQX3RingingDeviceChanged, selection(Ringing, [this] { setupRingerSlider(); }));
    on(VQX3DevicesDidChangeCameraNotification, selection(Camera, nullptr));
    on(VQX3MicrophoneVolumeChanged, [this](const Notification&) { setupMicrophoneSlider(); });
    on(VQX3SpeakerVolumeChanged, [this](const Notification&) {
        setupSpeakerSlider();
        updateSpeakerImage();
    });
    on(VQX3RingingVolumeChanged, [this](const Notification&) { setupRingerSlider(); });
}

// Can return null for a valid kind too: the ringer has no picker in the meeting-only layout.
// Callers have to check.
VQX3ComboBoxAvSettings* VQX3DeviceSettingsViewController::comboBoxOfKind(int kind) const {
    switch (kind) {
    case Microphone:
        return m_microphoneComboBox;
    case Speaker:
        return m_speakerComboBox;
    case Ringing:
        return m_ringingComboBox;
    case Camera:
        return m_videoComboBox;
    default:
        return nullptr;
    }
}

// Refills the picker of one kind from the model; a missing model counts as an empty list.
void VQX3DeviceSettingsViewController::setupComboBox(int kind) {
    auto model = devices();
    QStringList names;
    if (model) {
        names = kind == Microphone ? model->inputDeviceNames()
                : kind == Speaker  ? model->outputDeviceNames()
                : kind == Ringing  ? model->ringingDeviceNames()
                                   : model->cameraDeviceNames();
    }
    // Stored before the check for a picker, because the sliders and the preview cover use the list
    // even where no picker shows it.
    m_names[kind] = names;
    if (kind == Microphone || kind == Speaker) {
        VQX3Log::info(kind == Microphone ? "[%@] Populating mic combobox with microphones:\n"
                                         : "[%@] Populating speaker combobox with speakers:\n",
                      ClassName);
        for (int i = 0; i < names.size(); ++i) {
            VQX3Log::info("[%@] %i - %@", ClassName, i + 1, names.at(i));
        }
    }
    auto* combo = comboBoxOfKind(kind);
    if (!combo) {
        return;
    }
    // Marks the changes below as the controller's own; changeDevice returns at once while the flag
    // is set.
    m_selecting = true;
    const QString current = combo->currentText();
    combo->clear();
    combo->addItems(names);
    // A rebuilt list keeps the shown device while it is still there.
    combo->setCurrentIndex(names.indexOf(current));
    m_selecting = false;
    if (names.isEmpty()) {
        combo->setPlaceholderTextValue(noDeviceText());
    }
}

// Shows the named device in its picker without changing the model. For a camera it also tries to
// start the preview, and does so before the check for a picker.
void VQX3DeviceSettingsViewController::selectDeviceItemWithName(const QString& name, int kind) {
    auto* combo = comboBoxOfKind(kind);
    if (kind == Camera) {
        startPreviewWithCameraName(name);
    }
    if (!combo) {
        return;
    }
    auto model = devices();
    // Whether a device of the kind exists; the ringer follows the speakers.
    const QStringList presence = !model                               ? QStringList()
                                 : kind == Microphone                 ? model->inputDeviceNames()
                                 : kind == Speaker || kind == Ringing ? model->outputDeviceNames()
                                                                      : model->cameraDeviceNames();
    if (!presence.isEmpty()) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
        }
        // Searches the picker's own rows, so the index fits what is shown even if the model's list
        // has changed since. A name that is not found leaves the present selection in place.
        if (const qint64 index = VQX3Devices::indexOfDeviceName(name, items); index != VQX3Devices::NotFound) {
            m_selecting = true;
            combo->setCurrentIndex(int(index));
            m_selecting = false;
        }
    } else {
        combo->setPlaceholderTextValue(noDeviceText());
    }
    // With no device to choose from, the picker shows the placeholder and cannot be opened.
    combo->setEnabled(!presence.isEmpty());
}

// Scales the level from 0..1 to 0..SliderMaximum and rounds to the nearest step, the reverse of
// sliderChanged. The enabled state comes from m_names, so setupComboBox(Microphone) has to run
// first.
void VQX3DeviceSettingsViewController::setupMicrophoneSlider() {
    if (auto model = devices(); model && m_microphoneSlider) {
        m_microphoneSlider->setValue(int(std::lround(model->volumes().getMicrophoneLevel() * SliderMaximum)));
        m_microphoneSlider->setEnabled(!m_names[Microphone].isEmpty());
    }
}

void VQX3DeviceSettingsViewController::setupSpeakerSlider() {
    if (auto model = devices(); model && m_speakerSlider) {
        m_speakerSlider->setValue(int(std::lround(model->volumes().getSpeakerLevel() * SliderMaximum)));
        m_speakerSlider->setEnabled(!m_names[Speaker].isEmpty());
    }
}

// Does nothing in the meeting-only layout, which has no ringer slider. The speaker list must be
// filled beforehand, as popoverDidOpen does.
void VQX3DeviceSettingsViewController::setupRingerSlider() {
    if (auto model = devices(); model && m_ringingSlider) {
        m_ringingSlider->setValue(int(std::lround(model->volumes().getRingerLevel() * SliderMaximum)));
        // The ringer can sound on any speaker, so the speakers decide.
        m_ringingSlider->setEnabled(!m_names[Speaker].isEmpty());
    }
}

// Treats a level of 0, or a missing model, as muted.
void VQX3DeviceSettingsViewController::updateSpeakerImage() {
    auto model = devices();
    const double level = model ? model->volumes().getSpeakerLevel() : 0;
    m_speakerImageName = level > 0 ? QStringLiteral("avsett-output-n") : QStringLiteral("avsett-output-muted-n");
    if (!m_speakerMuteButton) {
        return;
    }
    const QImage image = VQX3ToolkitImages::imageNamed(m_speakerImageName);
    if (!image.isNull()) {
        m_speakerMuteButton->setIcon(QPixmap::fromImage(image));
        m_speakerMuteButton->setText(QString());
    } else {
        // Without the image a plain character stands in, so the button is never blank.
        m_speakerMuteButton->setText(level > 0 ? QStringLiteral("\u25C0") : QStringLiteral("\u00D7"));
    }
    // The tooltip names what a click would do, so it is the opposite of the state the icon shows.
    m_speakerMuteButton->setToolTip(level > 0
                                        ? VQX3LocalizedString("VQX3DeviceSettings.speaker.mute", "Mute speaker")
                                        : VQX3LocalizedString("VQX3DeviceSettings.speaker.unmute", "Unmute speaker"));
}

// Covers the preview if either condition holds: the preview is not allowed at present, or the
// camera list is empty.
void VQX3DeviceSettingsViewController::updatePreviewState() {
    if (m_coverView) {
        // A call that sends video owns the camera: no preview then.
        m_coverView->setVisible(!m_session->videoFeatureManager().allowsSettingsCameraPreview() ||
                                m_names[Camera].isEmpty());
    }
}

void VQX3DeviceSettingsViewController::startPreviewWithCameraName(const QString& name) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startPreviewFromCamera:"));
    // Started on the main thread while the popover shows: it cannot have closed or lost
    // its key status in between (and where the desktop does not hand a popover the
    // focus it asks for, the preview still runs).
    auto model = devices();
    if (!model || !isVisible() || !m_session->videoFeatureManager().allowsSettingsCameraPreview()) {
        return;
    }
    // A name that matches no camera, such as the empty one passed when none is selected, starts
    // nothing and posts no notification.
    if (auto camera = model->cameraDeviceWithName(name)) {
        model->startVideoCapturer(camera);
        if (m_videoPreviewContainer) {
            model->connectVideoCapturerWithLocalSink(m_videoPreviewContainer->sink());
        }
        dispatchMain(
            [] { NotificationCenter::defaultCenter().post(VQX3DeviceSettingsPopUpDidStartLocalPreviewNotification); });
    }
}

// Each kind goes through the same order: fill the list, select the current device in it, then load
// its level. Selecting first would search the old rows, and the level sliders need the new lists.
// Call it with the widget already visible, or the camera preview does not start.
void VQX3DeviceSettingsViewController::popoverDidOpen() {
    auto model = devices();
    setupComboBox(Microphone);
    selectDeviceItemWithName(model ? model->selectedMicrophoneName() : QString(), Microphone);
    setupMicrophoneSlider();
    setupComboBox(Speaker);
    selectDeviceItemWithName(model ? model->selectedSpeakerName() : QString(), Speaker);
    setupSpeakerSlider();
    updateSpeakerImage();
    setupComboBox(Ringing);
    selectDeviceItemWithName(model ? model->selectedRingingName() : QString(), Ringing);
    setupRingerSlider();
    setupComboBox(Camera);
    // Must follow setupComboBox(Camera), which refreshes the list the cover depends on.
    updatePreviewState();
    const auto camera = model ? model->selectedCameraDevice() : nullptr;
    selectDeviceItemWithName(camera ? camera->localizedName() : QString(), Camera);
    if (m_sharedControlComboBox) {
        setupSharedControlComboBox();
        updateSharedControlNoticeLabelVisibility();
        configureNonClosingClickAreaForSharedControlComboBoxMenu();
    }
}

// Undoes the preview. The end notification is posted on both paths, with and without a model, so
// listeners can rely on it after a close.
void VQX3DeviceSettingsViewController::popoverDidClose() {
    auto model = devices();
    if (!model) {
        NotificationCenter::defaultCenter().post(VQX3DeviceSettingsPopUpDidEndLocalPreviewNotification);
        return;
    }
    // The capturer is the popover's only while no call sends video.
    if (m_session->videoFeatureManager().allowsSettingsCameraPreview()) {
        // The sink is detached before the capturer stops, and the frame is cleared after both, so
        // the last picture is not left behind for the next opening.
        model->connectVideoCapturerWithLocalSink(std::weak_ptr<KXVideoSink>());
        model->stopVideoCapturer();
    }
    if (m_videoPreviewContainer) {
        m_videoPreviewContainer->clearFrame();
    }
    // A call that sends video gets its camera back.
    model->refreshVideoDevicesIfNeeded();
    NotificationCenter::defaultCenter().post(VQX3DeviceSettingsPopUpDidEndLocalPreviewNotification);
}

// Applies a user's choice to the model. Ignored while the controller itself is changing a picker,
// and for index -1, which means no row.
void VQX3DeviceSettingsViewController::changeDevice(int kind, int index) {
    auto* combo = comboBoxOfKind(kind);
    auto model = devices();
    if (m_selecting || !combo || !model || index < 0) {
        return;
    }
    // The model is told the name and not the row, so the picker's order need not match the
    // model's.
    const QString name = combo->itemText(index);
    switch (kind) {
    case Microphone:
        model->changeMicrophoneDevice(name);
        break;
    case Speaker:
        model->changeSpeakerDevice(name);
        break;
    case Ringing:
        model->changeRingingDevice(name);
        break;
    case Camera:
        model->changeCameraDevice(name);
        // The preview switches to the picked camera straight from here, under the same conditions
        // as on opening.
        startPreviewWithCameraName(name);
        break;
    default:
        break;
    }
}

void VQX3DeviceSettingsViewController::sliderChanged(int kind, int value) {
    auto model = devices();
    if (!model) {
        return;
    }
    // The cast forces a floating-point division; with two integers every position below the
    // maximum would become 0. Position 0 gives 0.0 and SliderMaximum gives 1.0.
    const double level = double(value) / SliderMaximum;
    // With no device selected the level is still passed on, under an empty name.
    auto nameOf = [](const auto& device) { return device ? device->name() : QString(); };
    switch (kind) {
    case Microphone:
        model->volumes().setMicrophoneVolume(level, nameOf(model->selectedMicrophoneDevice()));
        break;
    case Speaker:
        model->volumes().setSpeakerVolume(level, nameOf(model->selectedSpeakerDevice()));
        break;
    case Ringing:
        model->volumes().setRingingVolume(level, nameOf(model->selectedRingingDevice()));
        break;
    default:
        break;
    }
}

// Replaces the control shown below the other sections; null removes it. The former view is hidden
// and loses its parent, so this widget no longer deletes it and whoever supplied it has to.
// Setting the same view again skips that step and only rebuilds the layout.
void VQX3DeviceSettingsViewController::setAdditionalControlView(QWidget* view) {
    if (m_additionalControlView && m_additionalControlView != view) {
        m_additionalControlView->hide();
        m_additionalControlView->setParent(nullptr);
    }
    m_additionalControlView = view;
    updateAdditionalViewLayout();
}

void VQX3DeviceSettingsViewController::updateAdditionalViewLayout() {
    if (!m_additionalControlsContainer) {
        return;
    }
    // A QWidget accepts a new layout only once the old one is gone. Deleting a layout does not
    // delete the widgets in it.
    delete m_additionalControlsContainer->layout();
    if (!m_additionalControlView) {
        m_additionalControlsContainer->setFixedHeight(0);
        return;
    }
    // setFixedHeight(0) pins both the minimum and the maximum height. Both have to be released
    // here, or a control added later would stay squeezed to nothing.
    m_additionalControlsContainer->setMinimumHeight(0);
    m_additionalControlsContainer->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* layout = new QVBoxLayout(m_additionalControlsContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the view to the layout makes the container its parent, so from then on it is
    // destroyed with the container unless it is replaced first.
    layout->addWidget(m_additionalControlView);
    // Needed because a view that was hidden when it was replaced stays hidden until it is shown
    // explicitly.
    m_additionalControlView->show();
}
