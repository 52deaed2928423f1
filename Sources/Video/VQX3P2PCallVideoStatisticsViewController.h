/*
 * Declares a widget that starts its timer and first request during construction, so its owner only
 * has to read neededHeight() and set a height listener. New stream details enter through
 * updateWithVideoDetails(), which can also be called directly; it replaces the held streams, and
 * the private helpers then bring tabs and tables into line with them. The widget owns its timer
 * and shares the stream details, but only borrows the delegate and the contacts.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QTabBar;
class VQX3ContactsManager;
class VQX3P2PCallStatisticsDelegate;
class VQX3StatisticsTable;
class VQX3Timer;
struct KXVideoDetails;

// These strings become the object names of the widgets built in the constructor, so changing one
// breaks any lookup by that name.
inline const QString VQX3AutomationP2PCallVideoStatisticsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationP2PCallVideoStatisticsViewControllerIdentifier");
inline const QString VQX3AutomationVideoStatisticStreamSelectorIdentifier =
    QStringLiteral("VQX3AutomationVideoStatisticStreamSelectorIdentifier");
inline const QString VQX3AutomationVideoStatisticReceiveTitleIdentifier =
    QStringLiteral("VQX3AutomationVideoStatisticReceiveTitleIdentifier");
inline const QString VQX3AutomationVideoStatisticSentTitleIdentifier =
    QStringLiteral("VQX3AutomationVideoStatisticSentTitleIdentifier");
inline const QString VQX3AutomationVideoStatisticGeneralInfoTitleIdentifier =
    QStringLiteral("VQX3AutomationVideoStatisticGeneralInfoTitleIdentifier");
inline const QString VQX3AutomationReceivedVideoStatisticTableViewIdentifier =
    QStringLiteral("VQX3AutomationReceivedVideoStatisticTableViewIdentifier");
inline const QString VQX3AutomationSentVideoStatisticTableViewIdentifier =
    QStringLiteral("VQX3AutomationSentVideoStatisticTableViewIdentifier");
inline const QString VQX3AutomationCPUUsageTableViewIdentifier =
    QStringLiteral("VQX3AutomationCPUUsageTableViewIdentifier");

// The video tab of the call statistics window: the sent stream, a received stream
// chosen by participant, and the machine's processor load, every five seconds; it
// tells the window the height it needs.
class VQX3P2PCallVideoStatisticsViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3P2PCallVideoStatisticsViewController");
    static constexpr double RefreshSeconds = 5.0;
    // Fixed height of the received section while it is visible; it must stay equal to the
    // difference between the two base heights in heightFor().
    static constexpr int ReceivedHeight = 240;
    static constexpr int SentHeight = 205;

    // The streams are labelled with their participants' names from the contacts.
    VQX3P2PCallVideoStatisticsViewController(VQX3P2PCallStatisticsDelegate* delegate,
                                             std::weak_ptr<VQX3ContactsManager> contacts, QWidget* parent = nullptr);
    // Defined in the source file, where VQX3Timer is a complete type; the unique_ptr to it could
    // not be destroyed from this header alone.
    ~VQX3P2PCallVideoStatisticsViewController() override;

    // 530 with received streams, 290 without; 205 less without a sent stream.
    static int heightFor(bool received, bool sent);
    // The nine rows of one stream (the sent one reads its transmit figures).
    static QList<QPair<QString, QString>> rows(const KXVideoDetails& details, bool sent);

    // Setting a listener doesn't report the current height; that has to be read from
    // neededHeight(). Later updates replace the need to ask.
    void setHeightListener(std::function<void(double)> listener) { m_heightListener = std::move(listener); }
    void startStatisticsTimer();
    void stopStatisticsTimer();
    bool isTimerRunning() const;
    void retriveVideoStatistics();
    void updateWithVideoDetails(const QList<std::shared_ptr<KXVideoDetails>>& details);
    int neededHeight() const { return m_height; }
    QTabBar* videoStreamSegmentedControl() const { return m_streams; }
    VQX3StatisticsTable* sentTable() const { return m_sentTable; }
    VQX3StatisticsTable* receivedTable() const { return m_receivedTable; }
    VQX3StatisticsTable* cpuTable() const { return m_cpuTable; }
    QWidget* sentPart() const { return m_sentPart; }
    QWidget* receivedPart() const { return m_receivedPart; }

private:
    void updateSegmentedControl();
    void reloadTables();

    // Not owned. It may be null, but otherwise it must outlive the refreshing, since it is used on
    // every retrieval and update.
    VQX3P2PCallStatisticsDelegate* m_delegate;
    // Weak, so this view doesn't keep the contacts alive; without them the tabs show the
    // participants' own display names.
    const std::weak_ptr<VQX3ContactsManager> m_contacts;
    QWidget* m_receivedPart = nullptr;
    QWidget* m_sentPart = nullptr;
    QTabBar* m_streams = nullptr;
    VQX3StatisticsTable* m_sentTable = nullptr;
    VQX3StatisticsTable* m_receivedTable = nullptr;
    VQX3StatisticsTable* m_cpuTable = nullptr;
    std::unique_ptr<VQX3Timer> m_timer;
    // Entry i belongs to tab i of m_streams. Null entries are filtered out on the way in, so
    // readers dereference them without a test.
    QList<std::shared_ptr<KXVideoDetails>> m_inputVideoDetails;
    std::shared_ptr<KXVideoDetails> m_outputVideoDetails;
    // False until the first answer after construction; it separates "nothing known yet" from "no
    // received streams".
    bool m_haveInput = false;
    QString m_userCPUUsage = QStringLiteral("-");
    QString m_systemCPUUsage = QStringLiteral("-");
    int m_height = 0;
    std::function<void(double)> m_heightListener;
};
