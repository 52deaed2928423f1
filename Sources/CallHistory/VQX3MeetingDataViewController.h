#pragma once

#include "VQX3CallHistorySession.h"
#include "VQX3CallLogItem.h"
#include "VQX3CallLogJoinPanel.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class VQX3LabelWithValueView;

inline const QString VQX3AutomationMeetingDataViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMeetingDataViewControllerIdentifier");
inline const QString VQX3AutomationMeetingDataViewRowsIdentifier =
    QStringLiteral("VQX3AutomationMeetingDataViewRowsIdentifier");
inline const QString VQX3AutomationMeetingDataViewJoinMeetingViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDataViewJoinMeetingViewIdentifier");
inline const QString VQX3AutomationPortalCallLogMeetingDataValueIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogMeetingDataValueIdentifier");

// The "Meeting Data" section of a past portal meeting: the meeting's data rows (never
// its passcode) and the portal's join panel, which joins the meeting again through the
// join delegate.
class VQX3MeetingDataViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingDataViewController");

    // The delegate (held weakly: it owns this section) answers the panel's join; the
    // user's own name comes from the session's contacts.
    VQX3MeetingDataViewController(VQX3CallLogItemPtr item, std::shared_ptr<VQX3CallHistorySession> session,
                                  VQX3CallLogJoinPanelDelegate* joinMeetingViewDelegate, QWidget* parent = nullptr);
    // Appends one data row; an empty value adds none.
    void setupLabelViewWithTitle(const QString& title, const QString& value);
    QWidget* joinMeetingView() const { return m_joinMeetingView; }
    QList<VQX3LabelWithValueView*> meetingDataRows() const { return m_rows; }
    // The join panel's view (nothing without the meetings screens).
    QWidget* verdakJoinMeetingView() const { return m_joinPanel.view; }

private:
    QString userDisplayName() const;

    VQX3CallLogItemPtr m_item;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
    VQX3CallLogJoinPanelDelegate* m_joinMeetingViewDelegate = nullptr;
    QVBoxLayout* m_meetingDataview = nullptr;
    QWidget* m_joinMeetingView = nullptr;
    QList<VQX3LabelWithValueView*> m_rows;
    VQX3CallLogJoinPanel::Panel m_joinPanel;
};
