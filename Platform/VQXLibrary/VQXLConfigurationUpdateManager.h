#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class Error;
class ScheduledTimer;
class VQXLClient;
class VQXLConfigurationRetriever;
class VQXLConfigurationUpdateDelegate;
class VQXLConfigurationUpdateRequest;

inline const QString VQXLConfigurationUpdateInputArgumentStartTimeoutKey =
    QStringLiteral("VQXLConfigurationUpdateInputArgumentStartTimeoutKey");
inline const QString VQXLConfigurationUpdateInputArgumentReloginDelay =
    QStringLiteral("VQXLConfigurationUpdateInputArgumentReloginDelay");
inline const QString VQXLConfigurationUpdateInputArgumentCompletionTimeoutKey =
    QStringLiteral("VQXLConfigurationUpdateInputArgumentCompletionTimeoutKey");
inline const QString VQXLConfigurationUpdateInputArgumentForceUpdateKey =
    QStringLiteral("VQXLConfigurationUpdateInputArgumentForceUpdateKey");
inline const QString VQXLConfigurationUpdateInputArgumentRemoteReloadRestartKey =
    QStringLiteral("VQXLConfigurationUpdateInputArgumentRemoteReloadRestartKey");
inline const QString VQXLConfigurationUpdateOutputArgumentReloginRequiredKey =
    QStringLiteral("VQXLConfigurationUpdateOutputArgumentReloginRequiredKey");
inline const QString VQXLConfigurationUpdateOutputArgumentErrorKey =
    QStringLiteral("VQXLConfigurationUpdateOutputArgumentErrorKey");
inline const QString VQXLConfigurationUpdateOutputArgumentConfigurationProcessErrorKey =
    QStringLiteral("VQXLConfigurationUpdateOutputArgumentConfigurationProcessErrorKey");

// Checks the settings server for a newer configuration: on a timer while signed in,
// periodically, or when asked. Statuses: 0 up to date, 1 updated, 2 skipped, 3 failed.
// A change to the SIP settings needs a new sign-in, which the delegate is asked for.
class VQXLConfigurationUpdateManager {
public:
    inline static const QString ClassName = QStringLiteral("VQXLConfigurationUpdateManager");
    enum Status { StatusUpToDate = 0, StatusUpdated = 1, StatusSkipped = 2, StatusFailed = 3 };
    using CheckCompletion = std::function<void(int status, const QVariantMap& outputArguments)>;

    // Hours between two checks of the periodic timer.
    static constexpr double PeriodicIntervalSeconds = 24 * 60 * 60;

    explicit VQXLConfigurationUpdateManager(VQXLClient& client);
    ~VQXLConfigurationUpdateManager();

    // The first check after the delay, then periodically. The completion gets an error
    // when the client is not signed in.
    void startTimer(double delay, std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate,
                    std::function<void(std::optional<Error>)> completion);
    void stopTimer();
    bool isTimerRunning() const;

    bool hasPendingOperations() const;
    QList<std::shared_ptr<VQXLConfigurationUpdateRequest>> pendingOperations() const { return m_pending; }
    void cancelPendingOperations();

    void startPeriodicUpdateWithAdditionalArguments(const QVariantMap& arguments,
                                                    std::function<void(int status)> completion);
    void checkForUpdates(std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate, const QVariantMap& arguments,
                         CheckCompletion completion);

private:
    void runCheck(std::shared_ptr<VQXLConfigurationUpdateRequest> request,
                  std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate, int failureCount,
                  CheckCompletion completion);
    void applyUpdate(std::shared_ptr<VQXLConfigurationUpdateRequest> request,
                     std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate, const QByteArray& settings,
                     CheckCompletion completion);
    void finish(std::shared_ptr<VQXLConfigurationUpdateRequest> request,
                std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate, int status, const QVariantMap& output,
                CheckCompletion completion);

    VQXLClient& m_client;
    std::unique_ptr<VQXLConfigurationRetriever> m_retriever;
    std::shared_ptr<ScheduledTimer> m_timer;
    std::shared_ptr<ScheduledTimer> m_reloginTimer;
    std::weak_ptr<VQXLConfigurationUpdateDelegate> m_timerDelegate;
    QList<std::shared_ptr<VQXLConfigurationUpdateRequest>> m_pending;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
