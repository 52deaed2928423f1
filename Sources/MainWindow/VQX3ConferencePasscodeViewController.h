#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

inline const QString VQX3AutomationConferencePasscodeEnterButtonIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeEnterButtonIdentifier");
inline const QString VQX3AutomationConferencePasscodeErrorIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeErrorIdentifier");
inline const QString VQX3AutomationConferencePasscodeExitButtonIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeExitButtonIdentifier");
inline const QString VQX3AutomationConferencePasscodeFieldIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeFieldIdentifier");
inline const QString VQX3AutomationConferencePasscodeMessageIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeMessageIdentifier");
inline const QString VQX3AutomationConferencePasscodePopoverIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodePopoverIdentifier");
inline const QString VQX3AutomationConferencePasscodeDialButtonIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeDialButtonIdentifier");

class QLabel;
class QLineEdit;
class QPushButton;
class QValidator;
class VQX3CallSession;
class VQX3DialButton;

// The conference PIN popover: a small window over the main window that takes the
// passcode a meeting asks for, typed or entered on its pad (digits only, at most 16).
// For a call it hides what is typed and sends it to the call's conference, then acts
// on the answer: a right one closes it; a wrong one keeps it open with the invalid
// look; the third wrong one ends the call; a locked meeting closes it while the
// moderator decides; a refusal says so and ends the call once the user answers. Exit
// leaves the meeting. Keys reach it only while it has the focus, so nothing typed
// elsewhere lands in the PIN, nor the PIN elsewhere. Without a call it is a plain
// number field (see the one-time PIN form).
class VQX3ConferencePasscodeViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferencePasscodeViewController");
    inline static const QString NibName = QStringLiteral("VQX3ConferencePasscodeViewController");

    explicit VQX3ConferencePasscodeViewController(QWidget* parent = nullptr);

    // Shows the secured field for the call, as a child window of the view's window,
    // at the rectangle of the view (the view's top left for an empty one).
    void showPasscodePopoverForCallSession(const std::shared_ptr<VQX3CallSession>& session, const QRect& rect,
                                           QWidget* view);
    // The unsecured number field, focused, without a call.
    void showPasscodePopoverInRect(const QRect& rect, QWidget* view);
    void closePasscodePopover();
    bool isPasscodePopoverVisible() const { return isVisible(); }

    QLineEdit* passcodeField() const { return m_field; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QPushButton* enterButton() const { return m_enterButton; }
    QPushButton* exitButton() const { return m_exitButton; }
    QList<VQX3DialButton*> gridButtons() const { return m_gridButtons; }
    static constexpr int MaximumPasscodeLength = 16;
    // Whether the field shows the invalid look of a wrong PIN.
    bool showsInvalidPasscode() const { return m_invalid; }
    // The pad's keys enter digits only; a long-pressed "0" enters nothing.
    void dialButtonClicked(VQX3DialButton* button);

protected:
    // Enter with the field's text; the call's form sends it.
    virtual void enter();
    // Leaving the popover without a passcode.
    virtual void exit();
    void keyPressEvent(QKeyEvent* event) override;
    void showIn(const QRect& rect, QWidget* view);
    void setupTextFieldForCorrectPasscode(bool correct);
    void passcodeAnswered(const std::optional<Error>& error);
    QLabel* m_messageLabel = nullptr;

private:
    std::weak_ptr<VQX3CallSession> m_session;
    QLineEdit* m_field = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_enterButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QValidator* m_formatter = nullptr;
    QList<VQX3DialButton*> m_gridButtons;
    bool m_sending = false;
    bool m_invalid = false;
    // The prompt of a call goes when the call ends.
    ObserverToken m_callEndToken;
};
