#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QWidget>

#include <memory>
#include <vector>

class VQX3CallSession;
class VQX3ToggleButton;

inline const QString VQX3AutomationQofLayoutsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationQofLayoutsViewControllerIdentifier");
inline const QString VQX3AutomationQofLayoutsViewDisplayNameButtonIdentifier =
    QStringLiteral("VQX3AutomationQofLayoutsViewDisplayNameButtonIdentifier");
inline const QString VQX3AutomationQofLayoutsViewCameraPreviewButtonIdentifier =
    QStringLiteral("VQX3AutomationQofLayoutsViewCameraPreviewButtonIdentifier");

// The layouts panel of a conference on a server without layouts of its own: whether
// the active talker's name is shown on the video and whether the self-view is hidden,
// both for this call only.
class VQX3QofLayoutsViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3QofLayoutsViewController");

    explicit VQX3QofLayoutsViewController(std::shared_ptr<VQX3CallSession> callSession, QWidget* parent = nullptr);

    VQX3ToggleButton* displayNameToggleButton() const { return m_displayName; }
    VQX3ToggleButton* cameraPreviewToggleButton() const { return m_cameraPreview; }
    void viewWillAppear();
    void displayNameToggled(bool on);
    void cameraPreviewToggled(bool on);

private:
    std::shared_ptr<VQX3CallSession> m_callSession;
    VQX3ToggleButton* m_displayName = nullptr;
    VQX3ToggleButton* m_cameraPreview = nullptr;
    std::vector<ObserverToken> m_tokens;
};
