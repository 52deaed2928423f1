#pragma once

#include "VQX3CallLogItem.h"

#include <QWidget>

class QLabel;
class VQX3HoverButton;

inline const QString VQX3AutomationCallLogRowDetailsViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogRowDetailsViewIdentifier");
inline const QString VQX3AutomationCallLogsDetailsDateIdentifier =
    QStringLiteral("VQX3AutomationCallLogsDetailsDateIdentifier");
inline const QString VQX3AutomationCallLogsCallTypeButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsCallTypeButtonIdentifier");
inline const QString VQX3AutomationCallLogsDetailsDurationIdentifier =
    QStringLiteral("VQX3AutomationCallLogsDetailsDurationIdentifier");

// One grouped call in the call details: its date and time, the call-kind picture and
// its duration, or "Missed" in red.
class VQX3CallLogItemInDetailView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogItemInDetailView");
    inline static const QString Identifier = QStringLiteral("CallLogRowDetailsView");

    explicit VQX3CallLogItemInDetailView(QWidget* parent = nullptr);

    // Shows the member at the index; an index outside the list changes nothing.
    void configureWithCallLogArray(const QList<VQX3CallLogItemPtr>& members, qsizetype index);

    QLabel* dateLabel() const { return m_dateLabel; }
    VQX3HoverButton* callTypeButton() const { return m_callTypeButton; }
    QLabel* durationLabel() const { return m_durationLabel; }

private:
    QLabel* m_dateLabel = nullptr;
    VQX3HoverButton* m_callTypeButton = nullptr;
    QLabel* m_durationLabel = nullptr;
};
