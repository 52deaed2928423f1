/*
 * Gives access to the widgets of the strip above the roster, so the code that owns the numbers and
 * names can write them directly. The accessors return plain pointers to members that start out
 * null, and actions go back through a delegate held weakly.
 */
#pragma once

#include <QWidget>

#include <memory>

// Forward declarations are enough because only pointers and a weak_ptr to these types appear here;
// code that calls into a returned widget must include that widget's own header.
class QLabel;
class VQX3HoverButton;
class VQX3ConferenceRosterParticipantListViewDelegate;

// Each identifier's text equals its variable's name. Being inline, the constants have one
// definition shared by every source file that includes this header.
inline const QString VQX3AutomationConferenceRosterParticipantCounterLabelIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantCounterLabelIdentifier");
inline const QString VQX3AutomationConferenceRosterParticipantAdmissionButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantAdmissionButtonIdentifier");
inline const QString VQX3AutomationConferenceRosterParticipantAdmissionCounterLabelIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantAdmissionCounterLabelIdentifier");
inline const QString VQX3AutomationConferenceRosterParticipantFilterNameLabelIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantFilterNameLabelIdentifier");
inline const QString VQX3AutomationConferenceRosterParticipantFilterNameButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantFilterNameButtonIdentifier");
inline const QString VQX3AutomationConferenceRosterParticipantSortingButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantSortingButtonIdentifier");

// The strip above the roster: the conference icon, the participant and lobby counters,
// the admission button, the streaming indicator, the filter's name and the filter and
// sorting buttons. It holds no conference state; the roster writes it.
class VQX3ConferenceRosterParticipantListHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 25;

    explicit VQX3ConferenceRosterParticipantListHeaderView(QWidget* parent = nullptr);

    // The weak pointer does not keep the delegate alive, so it has to be locked before use and may
    // come back empty.
    void setDelegate(std::weak_ptr<VQX3ConferenceRosterParticipantListViewDelegate> delegate);
    // The accessors are const but return widgets that can be changed, so a caller may set text or
    // visibility; it does not take ownership.
    QLabel* conferenceIcon() const { return m_conferenceIcon; }
    QLabel* participantCountTextField() const { return m_participantCountTextField; }
    VQX3HoverButton* admissionMenuButton() const { return m_admissionMenuButton; }
    QLabel* admissionCountTextField() const { return m_admissionCountTextField; }
    QLabel* conferenceStreamingIndicator() const { return m_conferenceStreamingIndicator; }
    QLabel* selectedFilterNameTextField() const { return m_selectedFilterNameTextField; }
    VQX3HoverButton* filterButton() const { return m_filterButton; }
    VQX3HoverButton* sortingButton() const { return m_sortingButton; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<VQX3ConferenceRosterParticipantListViewDelegate> m_delegate;
    QLabel* m_conferenceIcon = nullptr;
    QLabel* m_participantCountTextField = nullptr;
    VQX3HoverButton* m_admissionMenuButton = nullptr;
    QLabel* m_admissionCountTextField = nullptr;
    QLabel* m_conferenceStreamingIndicator = nullptr;
    QLabel* m_selectedFilterNameTextField = nullptr;
    VQX3HoverButton* m_filterButton = nullptr;
    VQX3HoverButton* m_sortingButton = nullptr;
};
