#pragma once

#include "VQX3AbstractNotificationView.h"
#include <QString>

#include <memory>

inline const QString VQX3AutomationReminderIgnoreCheckboxIdentifier =
    QStringLiteral("VQX3AutomationReminderIgnoreCheckboxIdentifier");
inline const QString VQX3AutomationSharedControlReminderNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationSharedControlReminderNotificationViewIdentifier");
inline const QString VQX3AutomationReminderDismissButtonIdentifier =
    QStringLiteral("VQX3AutomationReminderDismissButtonIdentifier");
inline const QString VQX3AutomationReminderFooterIdentifier = QStringLiteral("VQX3AutomationReminderFooterIdentifier");
inline const QString VQX3AutomationReminderSubtitleIdentifier =
    QStringLiteral("VQX3AutomationReminderSubtitleIdentifier");
inline const QString VQX3AutomationReminderSwitchButtonIdentifier =
    QStringLiteral("VQX3AutomationReminderSwitchButtonIdentifier");
inline const QString VQX3AutomationReminderTitleIdentifier = QStringLiteral("VQX3AutomationReminderTitleIdentifier");

class QCheckBox;
class QLabel;
class QPushButton;
class VQX3CallsSession;

// The reminder that desk-phone (or other-phone) mode is on, with a switch button, a
// "not now" button and a box to stop the reminder.
class VQX3SharedControlReminderNotificationView : public VQX3AbstractNotificationView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SharedControlReminderNotificationView");

    // The switch and the check box act on the other phone or shared control of `session`
    // (non-null).
    explicit VQX3SharedControlReminderNotificationView(std::shared_ptr<VQX3CallsSession> session,
                                                       QWidget* parent = nullptr);
    void configureWithUserNotification(const VQX3UserNotificationPtr& notification) override;

    QLabel* descriptionTextField() const { return m_title; }
    QLabel* descriptionSubTitleTextField() const { return m_subtitle; }
    QLabel* descriptionFooterTitleTextField() const { return m_footer; }
    QCheckBox* ignoreCheckbox() const { return m_ignore; }
    QPushButton* switchModeButton() const { return m_switch; }
    QPushButton* dismissButton() const { return m_dismiss; }
    QString phoneImageName() const { return m_imageName; }

    void ignoreCheckboxClicked();
    void switchModeButtonClicked();
    void dismissButtonClicked() { closeAction(); }

    // The subtitle "(label:phone)", the label cut to the field width less 98 points
    // and the phone to 68 points.
    static QString subtitleText(const QString& label, const QString& phone, const QFont& font, double fieldWidth);

private:
    bool otherPhoneActive() const;

    const std::shared_ptr<VQX3CallsSession> m_session;
    void refill();

    QLabel* m_image;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_footer;
    QCheckBox* m_ignore;
    QPushButton* m_switch;
    QPushButton* m_dismiss;
    QString m_imageName;
};
