#pragma once

#include <QString>

#include <functional>
#include <memory>

class VQX3SignInFlags;
class VQX3SignInSession;
class VQXLClient;

// Every sign-out of the full client goes through here: when signing out would end
// calls (and the desk phone does not hold them) the user confirms first, the calls
// are ended, the automatic sign-in flag is set and the client library logs out.
class VQX3LogoutManager : public std::enable_shared_from_this<VQX3LogoutManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3LogoutManager");
    using CompletionHandler = std::function<void()>;

    // The client delegate keeps the automatic sign-in flag; the user's session answers
    // the calls a sign-out ends, the connection and the client library that logs out.
    VQX3LogoutManager(std::weak_ptr<VQX3SignInFlags> clientDelegate, std::weak_ptr<VQX3SignInSession> session);
    virtual ~VQX3LogoutManager();
    VQX3LogoutManager(const VQX3LogoutManager&) = delete;
    VQX3LogoutManager& operator=(const VQX3LogoutManager&) = delete;

    // The confirmation gate: runs the continuation at once when no call is affected,
    // after ending the calls when the user agrees, and never when the user declines.
    void endCallsWithCustomDialogTitle(const QString& title, const QString& message, const QString& positiveButtonName,
                                       const QString& negativeButtonName, CompletionHandler continuation);
    void endCallsWithCompletionHandler(CompletionHandler continuation);

    virtual void logout();
    // The completion runs just before the client is asked to log out.
    void logoutWithCustomDialogTitle(const QString& title, const QString& message, const QString& positiveButtonName,
                                     const QString& negativeButtonName, CompletionHandler completionHandler);
    // The completion runs when the client library has finished signing out.
    virtual void logoutWithCompletionHandler(CompletionHandler completionHandler);
    virtual void logoutWithRelogin(bool relogin, CompletionHandler completionHandler);
    void relogin();
    void reloginWithCustomDialogTitle(const QString& title, const QString& message, const QString& positiveButtonName,
                                      const QString& negativeButtonName, CompletionHandler completionHandler);

protected:
    std::shared_ptr<VQXLClient> client() const;
    std::shared_ptr<VQX3SignInSession> session() const { return m_session.lock(); }
    void setAutoRelogin(bool relogin) const;
    // A continuation that does nothing once this manager is gone.
    CompletionHandler whileAlive(std::function<void(VQX3LogoutManager&)> work);
    void clientLogoutWithCompletionHandler(CompletionHandler completionHandler) const;

private:
    std::weak_ptr<VQX3SignInFlags> m_clientDelegate;
    // Weak: the session outlives the sign-out it asks for.
    std::weak_ptr<VQX3SignInSession> m_session;
};
