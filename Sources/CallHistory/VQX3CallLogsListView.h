#pragma once

#include "VQX3CallLogRowView.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ObserverToken;
class VQX3CallLogsManager;
class VQX3PlaceholderView;
class VQX3ScrollView;
class QVBoxLayout;
struct VQX3VerdakDialRequest;

// The History list: one row per filtered history entry of the call-logs manager, or a
// placeholder text while there is none. It calls back, rejoins past portal meetings
// and asks its owner to open an entry's details. Reloads on every history update.
class VQX3CallLogsListView : public QWidget, public VQX3CallLogViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogsListView");
    inline static const QString TableIdentifier = QStringLiteral("VQX3AutomationCallLogsTableIdentifier");

    // Who carries out a call back: the number, video or not, and whether dialing rules
    // apply. By default the container's call session manager.
    using CallStarter = std::function<void(const QString& number, bool video, bool applyDialingRules)>;
    // Who joins a past portal meeting; until the portal dialer is in place, the owner
    // installs it (nothing is joined without one).
    using MeetingJoiner = std::function<void(const VQX3VerdakDialRequest& request)>;

    explicit VQX3CallLogsListView(std::shared_ptr<VQX3CallLogsManager> manager, QWidget* parent = nullptr);
    ~VQX3CallLogsListView() override;

    void setCallStarter(CallStarter starter) { m_callStarter = std::move(starter); }
    void setMeetingJoiner(MeetingJoiner joiner) { m_meetingJoiner = std::move(joiner); }
    // Told which entry to show in detail.
    void setDetailsHandler(std::function<void(const VQX3CallLogItemPtr&)> handler) {
        m_detailsHandler = std::move(handler);
    }

    void reloadData();
    QList<VQX3CallLogRowView*> rows() const { return m_rows; }
    VQX3PlaceholderView* placeholderView() const { return m_placeholder; }
    // The placeholder text for a manager state.
    static QString placeholderTextForState(quint64 state);

    // The call-back and rejoin rules.
    void callWithCallLogItem(const VQX3CallLogItemPtr& item, bool video);
    void joinMeetingWithCallLogItem(const VQX3CallLogItemPtr& item, bool video);
    static int videoTypePreferringVideoUsage(bool video);
    // A number was picked in an entry's contact menu: a past portal meeting is rejoined,
    // anything else dials the picked number.
    void contextMenuDidRequestCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item, bool video);

    // Entries dragged out of the list become contacts: the groups of the rows are taken
    // when the drag starts, and the list fills as their remote contacts are resolved.
    std::shared_ptr<QList<std::shared_ptr<VQX3Contact>>> callLogContactsForDraggedRows(const QList<quint64>& rows);

    // --- VQX3CallLogViewDelegate -----------------------------------------------------
    void showCallLogDetails(quint64 row) override;
    void audioCallForCallLogWithIndex(quint64 row) override;
    void videoCallForCallLogWithIndex(quint64 row) override;

private:
    std::shared_ptr<VQX3CallLogsManager> m_manager;
    VQX3ScrollView* m_scrollView = nullptr;
    QWidget* m_document = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<VQX3CallLogRowView*> m_rows;
    VQX3PlaceholderView* m_placeholder = nullptr;
    CallStarter m_callStarter;
    MeetingJoiner m_meetingJoiner;
    std::function<void(const VQX3CallLogItemPtr&)> m_detailsHandler;
    std::unique_ptr<ObserverToken> m_updates;
};
