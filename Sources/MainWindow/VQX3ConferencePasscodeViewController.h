#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QValidator;
class VQX3CallSession;

// The conference PIN popover: a small window over the main window that takes the
// passcode a meeting asks for. For a call it hides what is typed and sends it to the
// call's conference; a wrong passcode keeps the popover open with the error, a right
// one closes it. Without a call it is a plain number field (see the one-time PIN
// form).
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

protected:
    // Enter with the field's text; the call's form sends it.
    virtual void enter();
    // Leaving the popover without a passcode.
    virtual void exit();
    void keyPressEvent(QKeyEvent* event) override;
    void showIn(const QRect& rect, QWidget* view);
    QLabel* m_messageLabel = nullptr;

private:
    std::weak_ptr<VQX3CallSession> m_session;
    QLineEdit* m_field = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_enterButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QValidator* m_formatter = nullptr;
    bool m_sending = false;
};
