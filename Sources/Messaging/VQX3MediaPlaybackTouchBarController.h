#pragma once

#include "Sources/Messaging/VQX3CaptureTypes.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class VQX3QIBRecordingViewController;

// The playback controls a recording under review would offer on a laptop's touch
// strip: play or pause, and the progress slider while it plays. No Linux desktop has
// such a strip, so create() answers nothing and the messaging window offers none; the
// rule for which items the strip would show is kept, so the window's choice stays the
// same where one exists.
class VQX3MediaPlaybackTouchBarController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MediaPlaybackTouchBarController");
    inline static const QString CustomizationIdentifier = QStringLiteral("com.vornu.lorimel.touchbar.mediaPlayback");
    inline static const QString PlayItemIdentifier = QStringLiteral("com.vornu.lorimel.touchbar.mediaPlayback.play");
    inline static const QString SliderItemIdentifier =
        QStringLiteral("com.vornu.lorimel.touchbar.mediaPlayback.slider");
    // The place of the platform's other items, after the strip's own.
    inline static const QString OtherItemsProxyIdentifier = QStringLiteral("NSTouchBarItemIdentifierOtherItemsProxy");

    // An item as the strip would show it: the play button with its image, or the
    // progress slider with its knob, range and position.
    struct Item {
        QString identifier;
        QString customizationLabel;
        QString imageName;
        bool slider = false;
        double minimum = 0;
        double maximum = 0;
        double value = 0;
    };

    // Whether this desktop has a touch strip: never.
    static bool touchBarAvailable() { return false; }
    // The controller for the recording, or none without a touch strip.
    static std::unique_ptr<VQX3MediaPlaybackTouchBarController>
    create(VQX3QIBRecordingViewController* recordingViewController);
    // The items' model without a strip, to check the rules where no strip exists.
    static std::unique_ptr<VQX3MediaPlaybackTouchBarController> makeModel();
    ~VQX3MediaPlaybackTouchBarController();
    VQX3MediaPlaybackTouchBarController(const VQX3MediaPlaybackTouchBarController&) = delete;
    VQX3MediaPlaybackTouchBarController& operator=(const VQX3MediaPlaybackTouchBarController&) = delete;

    // Whether the messaging window would show this strip for a capture of the type in the
    // recording state: a recorded message, held or playing.
    static bool shownForCapture(VQX3CaptureType captureType, VQX3RecordingState recordingState);
    // The image of the play item in the state, and whether the slider item exists.
    static QString playImageNameForState(VQX3RecordingState recordingState);
    static bool hasSliderForState(VQX3RecordingState recordingState) {
        return recordingState == VQX3RecordingState::Playing;
    }
    // A drag on the strip's slider at the position of its width, as a slider value.
    static double sliderValueForTouch(double position, double width, double maximum);

    // The items' customisation labels and the slider's knob image.
    static QString playItemLabel();
    static QString sliderItemLabel();
    inline static const QString SliderKnobImageName = QStringLiteral("ic_touchbar_medioaslider");

    // The strip's items in order: play, slider, the platform's others.
    static QStringList defaultItemIdentifiers() {
        return {PlayItemIdentifier, SliderItemIdentifier, OtherItemsProxyIdentifier};
    }
    // The item for the identifier in the recording's current state: the play button
    // always, the slider only while playing, nothing for any other identifier.
    std::optional<Item> touchBarMakeItemForIdentifier(const QString& identifier) const;
    // How many times a change of the recording's state asked for the strip anew.
    int touchBarInvalidations() const { return m_invalidations; }

    VQX3QIBRecordingViewController* recordingViewController() const { return m_recordingViewController; }
    // The recording whose playback the strip drives; its state decides the items.
    void setRecordingViewController(VQX3QIBRecordingViewController* recordingViewController);
    // The play item: plays from a finished recording, pauses a playing one.
    void playAction();
    // The slider item moved (phase as the recording's own slider reports it).
    void sliderChanged(int phase);
    // A drag on the slider item at the position of its width.
    void handleGesture(double position, double width, int phase);

private:
    VQX3MediaPlaybackTouchBarController() = default;
    QPointer<VQX3QIBRecordingViewController> m_recordingViewController;
    QMetaObject::Connection m_stateObservation;
    int m_invalidations = 0;
};
