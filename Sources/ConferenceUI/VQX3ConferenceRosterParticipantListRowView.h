#pragma once

#include <QPointer>
#include <QWidget>

class VQX3ConferenceRosterParticipantListItemView;

inline const QString VQX3AutomationConferenceRosterParticipantRowIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantRowIdentifier");

// One row of the roster table: paints the selection and hands it to its cell.
class VQX3ConferenceRosterParticipantListRowView : public QWidget {
    Q_OBJECT
public:
    inline static const QString Identifier = QStringLiteral("VQX3ConferenceRosterParticipantRowID");
    explicit VQX3ConferenceRosterParticipantListRowView(QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    VQX3ConferenceRosterParticipantListItemView* cell() const { return m_cell; }
    void setCell(VQX3ConferenceRosterParticipantListItemView* cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_selected = false;
    QPointer<VQX3ConferenceRosterParticipantListItemView> m_cell;
};
