#pragma once

#include "VQX3CallLogItem.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;
class VQX3LabelWithValueView;

inline const QString VQX3AutomationMeetingDataViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMeetingDataViewControllerIdentifier");
inline const QString VQX3AutomationMeetingDataViewRowsIdentifier =
    QStringLiteral("VQX3AutomationMeetingDataViewRowsIdentifier");
inline const QString VQX3AutomationMeetingDataViewJoinMeetingViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDataViewJoinMeetingViewIdentifier");
inline const QString VQX3AutomationPortalCallLogPresentationOnlyIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogPresentationOnlyIdentifier");
inline const QString VQX3AutomationPortalCallLogJoinButtonIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogJoinButtonIdentifier");
inline const QString VQX3AutomationPortalCallLogMeetingDataValueIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogMeetingDataValueIdentifier");

// The "Meeting Data" section of a past portal meeting: the meeting's data rows (never
// its passcode) and the panel that joins the meeting again. The panel's join button
// asks the delegate to join, in presentation-only mode or not.
class VQX3MeetingDataViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingDataViewController");
    using JoinMeetingViewDelegate = std::function<void(bool presentationOnly)>;

    VQX3MeetingDataViewController(VQX3CallLogItemPtr item, JoinMeetingViewDelegate delegate, QWidget* parent = nullptr);

    // Appends one data row; an empty value adds none.
    void setupLabelViewWithTitle(const QString& title, const QString& value);

    QWidget* joinMeetingView() const { return m_joinMeetingView; }
    QList<VQX3LabelWithValueView*> meetingDataRows() const { return m_rows; }
    QPushButton* joinButton() const { return m_join; }
    QCheckBox* presentationOnlyCheckBox() const { return m_presentationOnly; }

private:
    QString userDisplayName() const;

    VQX3CallLogItemPtr m_item;
    JoinMeetingViewDelegate m_delegate;
    QVBoxLayout* m_meetingDataview = nullptr;
    QWidget* m_joinMeetingView = nullptr;
    QList<VQX3LabelWithValueView*> m_rows;
    QCheckBox* m_presentationOnly = nullptr;
    QPushButton* m_join = nullptr;
};
