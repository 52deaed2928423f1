#pragma once

#include "VQX3CallLogItem.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class VQX3HoverButton;

// What a history row asks of its owner; every operation names the row index.
class VQX3CallLogViewDelegate {
public:
    virtual ~VQX3CallLogViewDelegate() = default;
    virtual void showCallLogDetails(quint64 row) = 0;
    virtual void audioCallForCallLogWithIndex(quint64 row) = 0;
    virtual void videoCallForCallLogWithIndex(quint64 row) = 0;
};

// One row of the history: the party's name with the number of grouped calls, the time,
// the duration or "Missed", the call-type button, the owner of a bridged line, and the
// audio, video and details buttons.
class VQX3CallLogRowView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogRowView");
    inline static const QString RowIdentifier = QStringLiteral("VQX3CallLogRowViewIdentifier");

    explicit VQX3CallLogRowView(QWidget* parent = nullptr);

    void configureForHistoryWithCallLogItem(const VQX3CallLogItemPtr& item, quint64 row,
                                            VQX3CallLogViewDelegate* delegate);
    // The configuration once the remote contact is known (or not found).
    void configureForHistoryWithCallLogItem(const VQX3CallLogItemPtr& item, quint64 row,
                                            VQX3CallLogViewDelegate* delegate,
                                            const std::shared_ptr<VQX3Contact>& contact);

    const VQX3CallLogItemPtr& callLogItem() const { return m_item; }
    quint64 row() const { return m_row; }
    QLabel* nameLabelView() const { return m_contactDisplayName; }
    QLabel* durationLabel() const { return m_duration; }
    QLabel* timeLabel() const { return m_callLogTime; }
    QLabel* bridgedLineOwnerLabel() const { return m_bridgedLineOwner; }
    VQX3HoverButton* audioButton() const { return m_audioButton; }
    VQX3HoverButton* videoButton() const { return m_videoButton; }
    VQX3HoverButton* redailButton() const { return m_redailButton; }
    VQX3HoverButton* moreInfoButton() const { return m_moreInfoButton; }

    void updateVideoButtonState();
    void updateAudioButtonsStates();

private:
    VQX3HoverButton* makeButton(const QString& title, const QString& automationId, const QString& accessibleName);

    VQX3CallLogItemPtr m_item;
    quint64 m_row = 0;
    VQX3CallLogViewDelegate* m_delegate = nullptr;
    QLabel* m_contactDisplayName = nullptr;
    QLabel* m_callLogTime = nullptr;
    QLabel* m_duration = nullptr;
    QLabel* m_bridgedLineOwner = nullptr;
    VQX3HoverButton* m_redailButton = nullptr;
    VQX3HoverButton* m_audioButton = nullptr;
    VQX3HoverButton* m_videoButton = nullptr;
    VQX3HoverButton* m_moreInfoButton = nullptr;
};
