#pragma once

#include <QString>
#include <QWidget>

class QLabel;

inline const QString VQX3AutomationCallLogParticipantRowViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogParticipantRowViewIdentifier");
inline const QString VQX3AutomationCallLogConferenceParticipantRowViewParticipantDisplayNameIdentifier =
    QStringLiteral("VQX3AutomationCallLogConferenceParticipantRowViewParticipantDisplayNameIdentifier");

// One remote participant of a past meeting in the details' participants list.
class VQX3CallLogConferenceParticipantRowView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogConferenceParticipantRowView");
    inline static const QString Identifier = QStringLiteral("CallLogPaticipantRowViewIdentifier");

    static int rowViewHeight() { return 38; }

    explicit VQX3CallLogConferenceParticipantRowView(QWidget* parent = nullptr);

    // A null name leaves the shown one as it is.
    void setParticipantName(const QString& name);
    QLabel* participantDisplayName() const { return m_name; }

private:
    QLabel* m_name = nullptr;
};
