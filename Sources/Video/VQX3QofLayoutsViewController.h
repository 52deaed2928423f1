#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Video/VQX3QofLayoutsView.h"

#include <QWidget>

#include <memory>
#include <vector>

class VQX3CallSession;
class VQX3ToggleButton;

inline const QString VQX3AutomationQofLayoutsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationQofLayoutsViewControllerIdentifier");

// The layouts panel of a conference on a server without layouts of its own: whether
// the active talker's name is shown on the video and whether the self-view is hidden,
// both for this call only. Its view is `layoutsView`.
class VQX3QofLayoutsViewController : public QWidget, public VQX3QofLayoutsViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3QofLayoutsViewController");

    explicit VQX3QofLayoutsViewController(std::shared_ptr<VQX3CallSession> callSession, QWidget* parent = nullptr);
    ~VQX3QofLayoutsViewController() override;

    VQX3QofLayoutsView* layoutsView() const { return m_layoutsView; }
    VQX3ToggleButton* displayNameToggleButton() const { return m_layoutsView->displayNameToggleButton(); }
    VQX3ToggleButton* cameraPreviewToggleButton() const { return m_layoutsView->cameraPreviewToggleButton(); }
    void viewWillAppear();
    void displayNameToggled(bool on) override;
    void cameraPreviewToggled(bool on) override;

private:
    std::shared_ptr<VQX3CallSession> m_callSession;
    VQX3QofLayoutsView* m_layoutsView = nullptr;
    std::vector<ObserverToken> m_tokens;
};
