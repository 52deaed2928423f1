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
inline const QString VQX3AutomationConferencePasscodeExitButtonIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeExitButtonIdentifier");
inline const QString VQX3AutomationConferencePasscodeFieldIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeFieldIdentifier");
inline const QString VQX3AutomationConferencePasscodePlainFieldIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodePlainFieldIdentifier");
inline const QString VQX3AutomationConferencePasscodeMessageIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeMessageIdentifier");
inline const QString VQX3AutomationConferencePasscodePopoverIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodePopoverIdentifier");
inline const QString VQX3AutomationConferencePasscodeOverlayIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeOverlayIdentifier");
inline const QString VQX3AutomationConferencePasscodePanelIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodePanelIdentifier");
inline const QString VQX3AutomationConferencePasscodeDialButtonIdentifier =
    QStringLiteral("VQX3AutomationConferencePasscodeDialButtonIdentifier");

class QLabel;
class QLineEdit;
class VQX3AlertHandler;
class VQX3CallSession;
class VQX3DialButton;
class VQX3DialPadGrid;
class VQX3HoverButton;
class VQX3NumberFormatter;

// The conference PIN prompt: an overlay over the whole host window (its navy veil at
// 0.2) with the title, the PIN field, the dial pad and ENTER. For a call the field is
// secure and the PIN goes to the call's conference, and the prompt acts on the answer:
// a right one closes it; a wrong one turns the field red and keeps what was typed; the
// third wrong one ends the call; a locked meeting closes it while the moderator decides;
// a refusal says so and ends the call once the user answers. Exit leaves the meeting.
// Keys typed anywhere in the host window while it is up go to the PIN and light the
// pad's keys; keys of other windows are left alone, so nothing typed elsewhere lands in
// the PIN, nor the PIN elsewhere. Without a call the field shows plain digits (see the
// one-time PIN form).
class VQX3ConferencePasscodeViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferencePasscodeViewController");
    inline static const QString NibName = QStringLiteral("VQX3ConferencePasscodeViewController");
    static constexpr int MaximumPasscodeLength = 16;

    // A refused passcode is told on the given alert presenter.
    explicit VQX3ConferencePasscodeViewController(VQX3AlertHandler& alerts, QWidget* parent = nullptr);
    ~VQX3ConferencePasscodeViewController() override;

    // The secure form for the call over the whole window of the view; the rectangle
    // plays no part.
    void showPasscodePopoverForCallSession(const std::shared_ptr<VQX3CallSession>& session, const QRect& rect,
                                           QWidget* view);
    // The plain form, without a call.
    void showPasscodePopoverInRect(const QRect& rect, QWidget* view);
    void closePasscodePopover();
    bool isPasscodePopoverVisible() const;

    bool secured() const { return m_secured; }
    // The secure field in the call's form, the plain one in the one-time form.
    QLineEdit* passwordTextField() const;
    QString enteredPassword() const;
    void insertStringInPasswordTextField(const QString& string);
    // The pad's keys enter digits only; a long-pressed "0" enters nothing.
    void dialButtonClicked(VQX3DialButton* button);
    virtual void sendPasscode();

    QLabel* titleLabel() const { return m_titleLabel; }
    QLineEdit* secureTextField() const { return m_secureTextField; }
    QLineEdit* unsecureTextField() const { return m_unsecureTextField; }
    VQX3HoverButton* enterButton() const { return m_enterButton; }
    VQX3HoverButton* exitButton() const { return m_exitButton; }
    VQX3DialPadGrid* dialPadGrid() const { return m_dialPadGrid; }
    QList<VQX3DialButton*> gridButtons() const { return m_gridButtons; }
    QWidget* passcodeWindow() const { return m_passcodeWindow; }
    // Whether the field shows the invalid look of a wrong PIN.
    bool showsInvalidPasscode() const { return m_invalid; }

protected:
    virtual void exitButtonClicked();
    void setupTextFieldForCorrectPasscode(bool correct);
    void passcodeAnswered(const std::optional<Error>& error);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOver(QWidget* view);
    void makePasswordTextFieldFocus();
    void addKeyMonitor();
    void removeKeyMonitor();
    bool monitorKey(QObject* watched, QKeyEvent* event);

    VQX3AlertHandler& m_alerts;
    std::weak_ptr<VQX3CallSession> m_session;
    bool m_secured = true;
    QPointer<QWidget> m_parentWindow;
    QPointer<QWidget> m_passcodeWindow;
    QLabel* m_titleLabel = nullptr;
    QWidget* m_passcodeViewContainer = nullptr;
    QLineEdit* m_secureTextField = nullptr;
    QLineEdit* m_unsecureTextField = nullptr;
    VQX3HoverButton* m_enterButton = nullptr;
    VQX3HoverButton* m_exitButton = nullptr;
    VQX3DialPadGrid* m_dialPadGrid = nullptr;
    QList<VQX3DialButton*> m_gridButtons;
    VQX3NumberFormatter* m_numberFormatter = nullptr;
    bool m_keyMonitorInstalled = false;
    bool m_invalid = false;
    // The prompt of a call goes when the call ends.
    ObserverToken m_callEndToken;
};
