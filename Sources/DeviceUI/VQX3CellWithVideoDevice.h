#pragma once

#include "VQX3DeviceComboBox.h"

#include <QPointer>
#include <QWidget>

#include <memory>

inline const QString VQX3AutomationSettingsCameraComboBoxIdentifier =
    QStringLiteral("VQX3AutomationSettingsCameraComboBoxIdentifier");
inline const QString VQX3AutomationSettingsCameraPreviewContainerIdentifier =
    QStringLiteral("VQX3AutomationSettingsCameraPreviewContainerIdentifier");
inline const QString VQX3AutomationSettingsCameraPreviewCoverIdentifier =
    QStringLiteral("VQX3AutomationSettingsCameraPreviewCoverIdentifier");
inline const QString VQX3AutomationSettingsCameraPreviewIdentifier =
    QStringLiteral("VQX3AutomationSettingsCameraPreviewIdentifier");
inline const QString VQX3AutomationCellWithVideoDeviceIdentifier =
    QStringLiteral("VQX3AutomationCellWithVideoDeviceIdentifier");

class KXVideoSink;
class VQX3CoverView;
class VQX3VideoPreviewView;

// The camera row of the settings page: a camera drop-down and a live preview, with a
// cover that says the preview is not available while no preview may run.
class VQX3CellWithVideoDevice : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithVideoDevice");
    explicit VQX3CellWithVideoDevice(QWidget* parent = nullptr);
    ~VQX3CellWithVideoDevice() override;

    VQX3DeviceComboBox* customComboBox() const { return m_comboBox; }
    QWidget* videoPreviewContainer() const { return m_videoPreviewContainer; }
    VQX3VideoPreviewView* videoPreview() const { return m_videoPreview; }
    VQX3CoverView* coverView() const { return m_coverView; }
    // Where the camera capturer draws the preview; valid as long as the row.
    std::weak_ptr<KXVideoSink> localVideoSink() const;

    bool hasActivePreview() const { return m_hasActivePreview; }
    // Shows the preview (on) or the cover (off).
    void togglePreview(bool on);
    // Enables the drop-down and shows the preview, or disables it and shows the cover.
    void setEnabled(bool enabled);

private:
    VQX3DeviceComboBox* m_comboBox = nullptr;
    QWidget* m_videoPreviewContainer = nullptr;
    VQX3VideoPreviewView* m_videoPreview = nullptr;
    VQX3CoverView* m_coverView = nullptr;
    bool m_hasActivePreview = false;
};
