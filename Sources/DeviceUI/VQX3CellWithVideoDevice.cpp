#include "VQX3CellWithVideoDevice.h"

#include "VQX3VideoPreviewView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"

#include <QGridLayout>
#include <QVBoxLayout>

VQX3CellWithVideoDevice::VQX3CellWithVideoDevice(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithVideoDeviceIdentifier);
    auto* column = new QVBoxLayout(this);
    m_comboBox = new VQX3DeviceComboBox(this);
    m_comboBox->setObjectName(VQX3AutomationSettingsCameraComboBoxIdentifier);
    m_comboBox->setRowName(QStringLiteral("Camera"));
    m_comboBox->setPlaceholderString(
        VQX3LocalizedString("VQX3Common.combobox.nodevice.placeholder", "No device available"));
    m_comboBox->setDeviceNames({}, QString());
    m_comboBox->setMinimumWidth(200);
    column->addWidget(m_comboBox);

    const QColor blueGray = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    m_videoPreviewContainer = new QWidget(this);
    m_videoPreviewContainer->setObjectName(VQX3AutomationSettingsCameraPreviewContainerIdentifier);
    m_videoPreviewContainer->setFixedSize(240, 135);
    m_videoPreviewContainer->setAttribute(Qt::WA_StyledBackground, true);
    m_videoPreviewContainer->setStyleSheet(QStringLiteral("background: %1;").arg(blueGray.name()));
    // Preview and cover share the container's whole area; one of them shows.
    auto* stack = new QGridLayout(m_videoPreviewContainer);
    stack->setContentsMargins(0, 0, 0, 0);
    m_videoPreview = new VQX3VideoPreviewView(m_videoPreviewContainer);
    m_videoPreview->setObjectName(VQX3AutomationSettingsCameraPreviewIdentifier);
    stack->addWidget(m_videoPreview, 0, 0);
    m_coverView = new VQX3CoverView(std::nullopt,
                                    VQX3LocalizedString("VQX3DeviceSettingsViewController.cameraPreviewNotAvailable",
                                                        "Camera preview is not available"),
                                    VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")), blueGray, 1.0,
                                    m_videoPreviewContainer);
    m_coverView->setObjectName(VQX3AutomationSettingsCameraPreviewCoverIdentifier);
    stack->addWidget(m_coverView, 0, 0);
    m_coverView->hide();
    column->addWidget(m_videoPreviewContainer, 0, Qt::AlignLeft);
}

VQX3CellWithVideoDevice::~VQX3CellWithVideoDevice() = default;

std::weak_ptr<KXVideoSink> VQX3CellWithVideoDevice::localVideoSink() const { return m_videoPreview->sink(); }

void VQX3CellWithVideoDevice::togglePreview(bool on) {
    m_hasActivePreview = on;
    m_videoPreview->setVisible(on);
    m_coverView->setVisible(!on);
    if (!on) {
        m_videoPreview->clearFrame();
    }
}

void VQX3CellWithVideoDevice::setEnabled(bool enabled) {
    m_comboBox->setEnabled(enabled);
    togglePreview(enabled);
}
