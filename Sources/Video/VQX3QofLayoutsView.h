#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class VQX3ToggleButton;

inline const QString VQX3AutomationQofLayoutsViewIdentifier = QStringLiteral("VQX3AutomationQofLayoutsViewIdentifier");
inline const QString VQX3AutomationQofLayoutsViewDisplayNameButtonIdentifier =
    QStringLiteral("VQX3AutomationQofLayoutsViewDisplayNameButtonIdentifier");
inline const QString VQX3AutomationQofLayoutsViewCameraPreviewButtonIdentifier =
    QStringLiteral("VQX3AutomationQofLayoutsViewCameraPreviewButtonIdentifier");

// Hears the two switches of the panel, each with its new state.
class VQX3QofLayoutsViewDelegate {
public:
    virtual ~VQX3QofLayoutsViewDelegate() = default;
    virtual void displayNameToggled(bool on) = 0;
    virtual void cameraPreviewToggled(bool on) = 0;
};

// The small layouts panel of a conference without layouts of its own: "Display Name"
// and "Hide Self-View", on a translucent navy panel 200 points wide.
class VQX3QofLayoutsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 200;

    explicit VQX3QofLayoutsView(VQX3QofLayoutsViewDelegate* delegate, QWidget* parent = nullptr);

    VQX3QofLayoutsViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(VQX3QofLayoutsViewDelegate* delegate) { m_delegate = delegate; }
    VQX3ToggleButton* displayNameToggleButton() const { return m_displayName; }
    VQX3ToggleButton* cameraPreviewToggleButton() const { return m_cameraPreview; }
    void setDisplayNameButtonState(bool on);
    void setCameraPreviewButtonState(bool on);
    void displayNameToggleButtonClicked();
    void cameraPreviewToggleButtonClicked();

private:
    // The controller owns the view, so it outlives every call to it.
    VQX3QofLayoutsViewDelegate* m_delegate = nullptr;
    VQX3ToggleButton* m_displayName = nullptr;
    VQX3ToggleButton* m_cameraPreview = nullptr;
};
