#pragma once

#include "VQX3ConferenceDialogWindow.h"

#include <memory>

class QLineEdit;
class QToolButton;
class VQX3CallSession;

inline const QString VQX3AutomationConferenceStartModerationDialogViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartModerationDialogViewIdentifier");
inline const QString VQX3AutomationConferenceStartModerationDialogPinIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartModerationDialogPinIdentifier");
inline const QString VQX3AutomationConferenceStartModerationDialogPinClearButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartModerationDialogPinClearButtonIdentifier");
inline const QString VQX3AutomationConferenceStartModerationDialogStartButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartModerationDialogStartButtonIdentifier");
inline const QString VQX3AutomationConferenceStartModerationDialogCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartModerationDialogCancelButtonIdentifier");
inline const QString VQX3AutomationConferenceStartModerationDialogTitleIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartModerationDialogTitleIdentifier");

// Asks for the moderator PIN when a participant asks to become moderator of a
// conference that needs one. The PIN is typed masked, is never logged and leaves the
// field as soon as it is sent or the dialog is cancelled.
class VQX3ConferenceStartModerationDialogWindow : public VQX3ConferenceDialogWindow {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceStartModerationDialogWindow");

    VQX3ConferenceStartModerationDialogWindow(const std::shared_ptr<VQX3CallSession>& callSession, QWidget* window);

    void setupWindow();
    void refreshButtonsState();
    void startModeratingButtonClicked();
    void cancelButtonClicked();
    void clearConferenceNameField();
    // Hides the dialog and sends the request: with the PIN while the conference needs
    // one, else without.
    void startModerating();
    QString pinString() const;

    QLineEdit* moderatorPinTextView() const { return m_pin; }
    QToolButton* clearButton() const { return m_clear; }
    VQX3HoverButton* startModeratingButton() const { return m_start; }
    VQX3HoverButton* cancelButton() const { return m_cancel; }

private:
    std::weak_ptr<VQX3CallSession> m_callSession;
    QLineEdit* m_pin = nullptr;
    QToolButton* m_clear = nullptr;
    VQX3HoverButton* m_start = nullptr;
    VQX3HoverButton* m_cancel = nullptr;
};
