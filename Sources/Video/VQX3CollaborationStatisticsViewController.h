#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class KXCollaborationDetails;
class KXCollaborationStatistics;
class QLabel;
class VQX3P2PCallStatisticsDelegate;
class VQX3StatisticsTable;
class VQX3Timer;

inline const QString VQX3AutomationCollaborationStatisticsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationCollaborationStatisticsViewControllerIdentifier");
inline const QString VQX3AutomationCollaborationStatisticTableViewIdentifier =
    QStringLiteral("VQX3AutomationCollaborationStatisticTableViewIdentifier");

// The collaboration tab of the call statistics window: the content-sharing session's
// transport, direction and encryption, the figures of the shared content in its
// direction, and the machine's processor load, every five seconds.
class VQX3CollaborationStatisticsViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationStatisticsViewController");
    static constexpr double RefreshSeconds = 5.0;
    static constexpr int RowCount = 14;

    explicit VQX3CollaborationStatisticsViewController(VQX3P2PCallStatisticsDelegate* statisticsDelegate,
                                                       QWidget* parent = nullptr);
    ~VQX3CollaborationStatisticsViewController() override;

    static QString sharingModeNameForType(int type);
    static QString contentSharingModeNameForType(int type);
    // Rows 1 and 2, then the twelve rows of the direction while it is 0, 1 or 2.
    static QStringList collaborationInformationParameters();
    static QStringList collaborationSentReceiverParameters();
    static QStringList collaborationStatisticsParameters(const std::shared_ptr<KXCollaborationDetails>& details);
    // The figures of the current direction: the transmit ones while sending, the receive
    // ones while receiving, none otherwise.
    static std::shared_ptr<KXCollaborationStatistics>
    statisticsForCurrentDirection(const std::shared_ptr<KXCollaborationDetails>& details);
    // Row name to value text; nothing without details or for a direction it does not know.
    static std::optional<QHash<QString, QString>>
    collaborationStatisticsParameterNameToValueMap(const std::shared_ptr<KXCollaborationDetails>& details);
    // The table's rows as shown: empty cells before the first details, "-" for a
    // missing value.
    static QList<QPair<QString, QString>> rows(const std::shared_ptr<KXCollaborationDetails>& details);
    QHash<QString, QString> CPUUsageParameterNameToValueMap() const;

    // The panel's first showing: no processor figures yet, the refresh running and the
    // details asked for once more at once.
    void awakeFromNib();
    void startStatisticsTimer();
    void stopStatisticsTimer();
    bool isTimerRunning() const;
    void refresh();
    // Step 1 of a refresh: the collaboration's details, into the table when they come.
    void acquireCollaborationDetails();
    // Keeps the details read and shows them: as many rows as they have names.
    void showCollaborationDetails(const std::shared_ptr<KXCollaborationDetails>& details);
    VQX3P2PCallStatisticsDelegate* statisticsDelegate() const { return m_statisticsDelegate; }
    VQX3StatisticsTable* collaborationInformationTableView() const { return m_table; }
    VQX3Timer* obtainStatisticTimer() const { return m_obtainStatisticTimer.get(); }
    std::shared_ptr<KXCollaborationDetails> collaborationDetails() const { return m_collaborationDetails; }
    QString userCPUUsage() const { return m_userCPUUsage; }
    QString systemCPUUsage() const { return m_systemCPUUsage; }
    // Whether the details last shown have figures for their direction (set when their
    // values are built).
    bool collabStatsAvaiable() const { return m_collabStatsAvaiable; }
    void setCollabStatsAvaiable(bool available) { m_collabStatsAvaiable = available; }

private:
    void reload();

    VQX3P2PCallStatisticsDelegate* m_statisticsDelegate;
    VQX3StatisticsTable* m_table = nullptr;
    QLabel* m_cpuUsage = nullptr;
    std::unique_ptr<VQX3Timer> m_obtainStatisticTimer;
    std::shared_ptr<KXCollaborationDetails> m_collaborationDetails;
    QString m_userCPUUsage = QStringLiteral("-");
    QString m_systemCPUUsage = QStringLiteral("-");
    bool m_collabStatsAvaiable = false;
};
