#include "VQX3MediaPlaybackTouchBarController.h"

#include "VQX3QIBRecordingViewController.h"

#include "Platform/Foundation/Localization.h"

#include <QSlider>

std::unique_ptr<VQX3MediaPlaybackTouchBarController>
VQX3MediaPlaybackTouchBarController::create(VQX3QIBRecordingViewController* recordingViewController) {
    if (!touchBarAvailable()) {
        return nullptr;
    }
    std::unique_ptr<VQX3MediaPlaybackTouchBarController> controller(new VQX3MediaPlaybackTouchBarController());
    controller->setRecordingViewController(recordingViewController);
    return controller;
}

bool VQX3MediaPlaybackTouchBarController::shownForCapture(VQX3CaptureType captureType,
                                                          VQX3RecordingState recordingState) {
    return touchBarAvailable() && captureType != VQX3CaptureType::Photo &&
           (recordingState == VQX3RecordingState::Captured || recordingState == VQX3RecordingState::Playing);
}

QString VQX3MediaPlaybackTouchBarController::playImageNameForState(VQX3RecordingState recordingState) {
    return recordingState == VQX3RecordingState::Playing ? QStringLiteral("ic_touchbar_pause")
                                                         : QStringLiteral("ic_touchbar_play");
}

double VQX3MediaPlaybackTouchBarController::sliderValueForTouch(double position, double width, double maximum) {
    if (width <= 0) {
        return 0;
    }
    return maximum * position / width;
}

QString VQX3MediaPlaybackTouchBarController::playItemLabel() {
    return VQX3LocalizedString("VQX3TouchBar.mediaPlayback.playButtonTitle", "Play");
}

QString VQX3MediaPlaybackTouchBarController::sliderItemLabel() {
    return VQX3LocalizedString("VQX3TouchBar.mediaPlayback.progressSliderTitle", "Media playback progress");
}

VQX3MediaPlaybackTouchBarController::~VQX3MediaPlaybackTouchBarController() { QObject::disconnect(m_stateObservation); }

std::unique_ptr<VQX3MediaPlaybackTouchBarController> VQX3MediaPlaybackTouchBarController::makeModel() {
    return std::unique_ptr<VQX3MediaPlaybackTouchBarController>(new VQX3MediaPlaybackTouchBarController());
}

void VQX3MediaPlaybackTouchBarController::setRecordingViewController(
    VQX3QIBRecordingViewController* recordingViewController) {
    QObject::disconnect(m_stateObservation);
    m_recordingViewController = recordingViewController;
    if (!recordingViewController) {
        return;
    }
    // A new state makes the strip's items anew; the same state again does not.
    m_stateObservation =
        QObject::connect(recordingViewController, &VQX3QIBRecordingViewController::recordingStateChanged,
                         recordingViewController, [this](int oldState, int newState) {
                             if (oldState != newState) {
                                 ++m_invalidations;
                             }
                         });
}

std::optional<VQX3MediaPlaybackTouchBarController::Item>
VQX3MediaPlaybackTouchBarController::touchBarMakeItemForIdentifier(const QString& identifier) const {
    const auto state =
        m_recordingViewController ? m_recordingViewController->recordingState() : VQX3RecordingState::Ready;
    if (identifier == PlayItemIdentifier) {
        return Item{PlayItemIdentifier, playItemLabel(), playImageNameForState(state)};
    }
    if (identifier == SliderItemIdentifier && hasSliderForState(state)) {
        Item item{SliderItemIdentifier, sliderItemLabel(), SliderKnobImageName, true};
        if (const QSlider* slider = m_recordingViewController->slider()) {
            item.minimum = slider->minimum();
            item.maximum = slider->maximum();
            item.value = slider->value();
        }
        return item;
    }
    return std::nullopt;
}

void VQX3MediaPlaybackTouchBarController::playAction() {
    if (m_recordingViewController) {
        m_recordingViewController->recordAction();
    }
}

void VQX3MediaPlaybackTouchBarController::sliderChanged(int phase) {
    if (m_recordingViewController) {
        m_recordingViewController->sliderAction(phase);
    }
}

void VQX3MediaPlaybackTouchBarController::handleGesture(double position, double width, int phase) {
    if (!m_recordingViewController || !m_recordingViewController->slider()) {
        return;
    }
    QSlider* slider = m_recordingViewController->slider();
    slider->setValue(int(sliderValueForTouch(position, width, slider->maximum())));
    sliderChanged(phase);
}
