#pragma once

#include "VQX3ConferenceDialogWindow.h"

#include <memory>

class QToolButton;
class VQX3CallSession;
class VQX3InputChatTextView;

inline const QString VQX3AutomationConferenceStartRecordingDialogViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartRecordingDialogViewIdentifier");
inline const QString VQX3AutomationConferenceStartRecordingDialogConferenceNameIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartRecordingDialogConferenceNameIdentifier");
inline const QString VQX3AutomationConferenceStartRecordingDialogRecordingDescriptionIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartRecordingDialogRecordingDescriptionIdentifier");
inline const QString VQX3AutomationConferenceStartRecordingDialogStartRecordingButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartRecordingDialogStartRecordingButtonIdentifier");
inline const QString VQX3AutomationConferenceStartRecordingDialogCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartRecordingDialogCancelButtonIdentifier");
inline const QString VQX3AutomationConferenceStartRecordingDialogConferenceNameClearButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartRecordingDialogConferenceNameClearButtonIdentifier");
inline const QString VQX3AutomationConferenceStartRecordingDialogRecordingDescriptionClearButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartRecordingDialogRecordingDescriptionClearButtonIdentifier");
inline const QString VQX3AutomationConferenceStartRecordingDialogTitleIdentifier =
    QStringLiteral("VQX3AutomationConferenceStartRecordingDialogTitleIdentifier");

// Asks for a recording's name and description before it starts, where the conference
// lets the moderator name recordings. Every showing fills the name with the call's
// name and today's date ("Name_MMddyyyy") and the description with the conference's.
class VQX3ConferenceStartRecordingDialogWindow : public VQX3ConferenceDialogWindow {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceStartRecordingDialogWindow");

    VQX3ConferenceStartRecordingDialogWindow(const std::shared_ptr<VQX3CallSession>& callSession, QWidget* window);

    // "%@_%@" with the call's name and the date as "MMddyyyy".
    static QString defaultRecordingName(const QString& callName, const QDate& date);

    void setupWindow();
    void startRecordingButtonClicked();
    void cancelButtonClicked() { hide(); }
    void clearConferenceNameField();
    void clearConferenceDescriptionField();
    // Each clear button shows exactly while its field holds text.
    void textDidChange();

    // Text views that wrap and scroll vertically at their width.
    VQX3InputChatTextView* conferenceNameInputView() const { return m_name; }
    VQX3InputChatTextView* recordingDescriptionInputView() const { return m_description; }
    QToolButton* conferenceNameClearButton() const { return m_nameClear; }
    QToolButton* recordingDescriptionClearButton() const { return m_descriptionClear; }
    VQX3HoverButton* startRecordingButton() const { return m_start; }
    VQX3HoverButton* cancelButton() const { return m_cancel; }

private:
    std::weak_ptr<VQX3CallSession> m_callSession; // the dialog never keeps a call alive
    VQX3InputChatTextView* m_name = nullptr;
    VQX3InputChatTextView* m_description = nullptr;
    QToolButton* m_nameClear = nullptr;
    QToolButton* m_descriptionClear = nullptr;
    VQX3HoverButton* m_start = nullptr;
    VQX3HoverButton* m_cancel = nullptr;
};
