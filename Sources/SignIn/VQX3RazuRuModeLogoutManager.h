#pragma once

#include "Sources/SignIn/VQX3LogoutManager.h"

// The sign-out of the two meeting-only modes: it also clears the meeting-only
// user's credential errors and always signs in again after the plain sign-out.
class VQX3RazuRuModeLogoutManager : public VQX3LogoutManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3RazuRuModeLogoutManager");
    static constexpr qint64 OnlineMeetingsServiceFailureType = 105;

    using VQX3LogoutManager::VQX3LogoutManager;

    void logout() override;
    void logoutWithCompletionHandler(CompletionHandler completionHandler) override;
    void logoutWithRelogin(bool relogin, CompletionHandler completionHandler) override;
    void clearApplicationData();
};
