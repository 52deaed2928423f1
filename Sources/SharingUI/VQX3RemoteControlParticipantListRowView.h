#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

class KXParticipant;
class QLabel;
class VQX3RemoteControlParticipantListRowView;
class VQX3RoundImageView;

class VQX3RemoteControlParticipantListRowViewDelegate {
public:
    virtual ~VQX3RemoteControlParticipantListRowViewDelegate() = default;
    // The row was ticked (its participant) or unticked (nothing).
    virtual void rowViewSelectionDidChangeForParticipant(VQX3RemoteControlParticipantListRowView* row,
                                                         const std::shared_ptr<KXParticipant>& participant) = 0;
};

// One participant of the grant list: the generic avatar, the name and the tick of the one
// chosen; orange while ticked, blue-grey under the pointer.
class VQX3RemoteControlParticipantListRowView : public QWidget {
    Q_OBJECT

public:
    inline static const QString ClassName = QStringLiteral("VQX3RemoteControlParticipantListRowView");
    static constexpr int RowHeight = 38;

    explicit VQX3RemoteControlParticipantListRowView(QWidget* parent = nullptr);

    void configureForParticipant(std::shared_ptr<KXParticipant> participant);
    std::shared_ptr<KXParticipant> participant() const { return m_participant; }
    void setDelegate(VQX3RemoteControlParticipantListRowViewDelegate* delegate) { m_delegate = delegate; }

    bool isTicked() const;
    // Hides the tick and clears the ground (another row was ticked).
    void deselectRow();
    // What a click does: flips the tick and tells the delegate.
    void toggleSelection();
    QColor backgroundColor() const { return m_background; }

    QLabel* selectionImageView() const { return m_selectionImageView; }
    VQX3RoundImageView* avatarImageView() const { return m_avatarImageView; }
    QLabel* participantNameLabel() const { return m_participantNameLabel; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setBackground(const QColor& colour);

    std::shared_ptr<KXParticipant> m_participant;
    VQX3RemoteControlParticipantListRowViewDelegate* m_delegate = nullptr;
    QLabel* m_selectionImageView = nullptr;
    VQX3RoundImageView* m_avatarImageView = nullptr;
    QLabel* m_participantNameLabel = nullptr;
    QColor m_background = Qt::transparent;
};
