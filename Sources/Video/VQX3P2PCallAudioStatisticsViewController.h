#pragma once

#include <QPair>
#include <QWidget>

#include <memory>

class VQX3P2PCallStatisticsDelegate;
class VQX3StatisticsTable;
class VQX3Timer;
struct KXAudioDetails;

inline const QString VQX3AutomationP2PCallAudioStatisticsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationP2PCallAudioStatisticsViewControllerIdentifier");
inline const QString VQX3AutomationAudioStatisticTableViewIdentifier =
    QStringLiteral("VQX3AutomationAudioStatisticTableViewIdentifier");

// The audio tab of the call statistics window: seventeen figures of the call's audio
// and this program's processor use, every five seconds.
class VQX3P2PCallAudioStatisticsViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3P2PCallAudioStatisticsViewController");
    static constexpr double RefreshSeconds = 5.0;

    explicit VQX3P2PCallAudioStatisticsViewController(VQX3P2PCallStatisticsDelegate* delegate,
                                                      QWidget* parent = nullptr);
    ~VQX3P2PCallAudioStatisticsViewController() override;

    static QString encryptionNameForType(unsigned type);
    static QString callTypeString(int callType);
    // The rows for the details (all values empty without details) and the processor text.
    static QList<QPair<QString, QString>> rows(const std::shared_ptr<KXAudioDetails>& details, int callType,
                                               const QString& processCPUUsage);

    void startStatisticsTimer();
    void stopStatisticsTimer();
    bool isTimerRunning() const;
    void refresh();
    VQX3StatisticsTable* table() const { return m_table; }
    QString processCPUUsage() const { return m_processCPUUsage; }

private:
    void reload();

    VQX3P2PCallStatisticsDelegate* m_delegate;
    VQX3StatisticsTable* m_table = nullptr;
    std::unique_ptr<VQX3Timer> m_timer;
    std::shared_ptr<KXAudioDetails> m_audioDetails;
    int m_callType = -1;
    QString m_processCPUUsage = QStringLiteral("-");
};
