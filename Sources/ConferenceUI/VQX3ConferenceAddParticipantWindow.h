#pragma once

#include "Sources/Toolkit/VQX3EditableComboBox.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class VQX3MainWindowSession;
class QLabel;
class QSizeGrip;
class QVBoxLayout;
class VQX3CallSession;
class VQX3CallSessionManager;
class VQX3DialButton;
class VQX3HoverButton;

inline const QString VQX3AutomationConferenceAddParticipantWindowIdentifier =
    QStringLiteral("VQX3AutomationConferenceAddParticipantWindowIdentifier");
inline const QString VQX3AutomationConferenceAddParticipantResizeGripIdentifier =
    QStringLiteral("VQX3AutomationConferenceAddParticipantResizeGripIdentifier");
inline const QString VQX3AutomationConferenceAddParticipantCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceAddParticipantCloseButtonIdentifier");
inline const QString VQX3AutomationConferenceAddParticipantViewTitleIdentifier =
    QStringLiteral("VQX3AutomationConferenceAddParticipantViewTitleIdentifier");
inline const QString VQX3AutomationConferenceAddParticipantAddressFieldIdentifier =
    QStringLiteral("VQX3AutomationConferenceAddParticipantAddressFieldIdentifier");
inline const QString VQX3AutomationConferenceAddParticipantAddressInputIdentifier =
    QStringLiteral("VQX3AutomationConferenceAddParticipantAddressInputIdentifier");
inline const QString VQX3AutomationConferenceAddParticipantAddButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceAddParticipantAddButtonIdentifier");
inline const QString VQX3AutomationConferenceAddParticipantDialPadIdentifier =
    QStringLiteral("VQX3AutomationConferenceAddParticipantDialPadIdentifier");
inline const QString VQX3AutomationConferenceAddParticipantDialButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceAddParticipantDialButtonIdentifier");

// Dials someone into a running conference: a number, an E.164 number, a SIP address or
// the dotted IPv4 address of a room system, typed, picked from the five most recent or
// entered on the dial pad. An IPv4 address is added as a terminal, anything else as a
// participant; the text goes as typed, is remembered among the recent numbers and the
// window closes. The add button shows its disabled look while the field is empty but
// still takes clicks, which then add nothing. Made once per conference window and
// reused; closing only hides it.
class VQX3ConferenceAddParticipantWindow : public QWidget, public VQX3EditableComboBoxViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceAddParticipantWindow");
    static constexpr int WindowWidth = 450;
    static constexpr int WindowHeight = 475;
    // The user may make it taller, never wider.
    static constexpr int MaximumWindowHeight = 1000;
    static constexpr int TopBarHeight = 40;

    // The recent numbers are the session's call sessions' (non-null session).
    VQX3ConferenceAddParticipantWindow(std::shared_ptr<VQX3MainWindowSession> session,
                                       const std::shared_ptr<VQX3CallSession>& callSession, QWidget* parent);
    ~VQX3ConferenceAddParticipantWindow() override;

    // The window's frame, 450 by 475, centred on the rectangle.
    static QRect frameCentredOn(const QRect& rect);
    // Centres the window on the rectangle, reloads the recent numbers, empties the field
    // and brings the window to the front.
    virtual void setWindowFrameWithRect(const QRect& rect);

    virtual QStringList lastDialoutNumbers() const;
    virtual void addNumberToLastDialoutNumbersArray(const QString& number);
    virtual void addDialOutNumberToConference();
    void dialButtonClicked(VQX3DialButton* button);
    QString textViewInputString() const;

    void setAddToMeetingButtonEnabled(bool enabled);
    bool isAddToMeetingButtonEnabled() const { return m_addEnabled; }

    VQX3EditableComboBoxViewController* addressComboBoxViewController() const { return m_combo.get(); }
    VQX3HoverButton* addToMeetingButton() const { return m_addButton; }
    QList<VQX3DialButton*> gridButtons() const { return m_gridButtons; }

    void editableComboBoxViewControllerDidChangeText(VQX3EditableComboBoxViewController*) override;
    void editableComboBoxViewControllerDidFinishEditing(VQX3EditableComboBoxViewController*) override;

protected:
    // What the two windows of this family look like: this one dark with a dial pad,
    // the ad-hoc conference's one light with a contact list.
    struct Look {
        QString title;
        QString buttonTitle;
        bool withDialPad = true;
        QColor background; // the whole view's fill
        QColor border;     // its 1-point border
        double cornerRadius = 0;
        QColor topBar; // the strip along the top
        QColor panel;  // the panel holding the fields, with a 0.5 border in "VQX3MidGray"
        QColor titleColor;
        QFont titleFont;
        QColor disabledVeil; // over the add button while it is disabled
    };
    static Look conferenceLook();
    // The frame without its body; the ad-hoc window passes its own look.
    VQX3ConferenceAddParticipantWindow(std::shared_ptr<VQX3MainWindowSession> session,
                                       const std::shared_ptr<VQX3CallSession>& callSession, QWidget* parent,
                                       const Look& look);
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    virtual void windowWillClose() {}
    QVBoxLayout* m_body = nullptr;
    std::weak_ptr<VQX3CallSession> m_callSession;
    const std::shared_ptr<VQX3MainWindowSession> m_session;

private:
    // The constructor's steps, top to bottom: the title bar, the address row and the
    // add button (the dial pad, when asked for, goes between them).
    void buildTitleBar(QVBoxLayout* column);
    void buildAddressRow(QVBoxLayout* column);
    void buildAddButton(QVBoxLayout* column);
    void addDialPad();
    Look m_look;
    std::shared_ptr<VQX3EditableComboBoxViewController> m_combo;
    // Hands the combo box's callbacks to this window for as long as it lives.
    std::shared_ptr<VQX3EditableComboBoxViewControllerDelegate> m_comboDelegate;
    QLabel* m_titleLabel = nullptr;
    VQX3HoverButton* m_addButton = nullptr;
    QSizeGrip* m_sizeGrip = nullptr;
    QWidget* m_disabledIndicator = nullptr;
    QList<VQX3DialButton*> m_gridButtons;
    bool m_addEnabled = false;
};
