#pragma once

#include "Sources/MainWindow/VQX3MainWindowController.h"

#include <QPointer>

// The reduced main window of the meeting-only modes: no contacts, favourites,
// messaging, staging area or status bar, no dial bar over the root screens; guest
// mode starts on Join Meeting and offers a Sign In button in the title bar.
class VQX3LimitedModeMainWindowController : public VQX3MainWindowController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3LimitedModeMainWindowController");
    using VQX3MainWindowController::VQX3MainWindowController;

    QString className() const override { return ClassName; }
    qint64 windowAppearanceDelay() const override;
    VQX3ClientMainViewController* mainViewController() override;
    VQX3NavigationController* contentNavigationController() override;
    QWidget* joinMeetingViewController();
    void switchToJoinMeeting() override;
    void joinMeetingTabClicked() override;
    void toCompactMode() override;
    void toggleMainWindowDialPadWithString(const QString& string) override;
    bool shouldShowTutorialOnAppLaunch() override { return false; }

private:
    QPointer<QWidget> m_joinMeetingViewController;
};
