#pragma once

#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include <QString>

inline const QString VQX3AutomationMainWindowSignInButtonIdentifier =
    QStringLiteral("VQX3AutomationMainWindowSignInButtonIdentifier");

// The guest form of the client main view: its title bar offers "Sign In", which
// leaves the guest session and starts the sign-in flow.
class VQX3RazuRuGuestModeClientMainViewController : public VQX3ClientMainViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3RazuRuGuestModeClientMainViewController");
    inline static constexpr int ConfigurationMethod = 3;

    explicit VQX3RazuRuGuestModeClientMainViewController(QWidget* parent = nullptr);
    ~VQX3RazuRuGuestModeClientMainViewController() override;
    VQX3ToggleButton* portalButton() const { return m_portalButton; }
    void startInteractiveConfiguration();

private:
    void setupPortalLoginButton();
    VQX3ToggleButton* m_portalButton = nullptr;
};
