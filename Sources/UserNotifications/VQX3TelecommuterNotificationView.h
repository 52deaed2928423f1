#pragma once

#include "VQX3UniversalNotificationView.h"
#include <QString>

inline const QString VQX3AutomationTelecommuterNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationTelecommuterNotificationViewIdentifier");

// The message that other-phone (telecommuter) mode is on, naming the other phone.
class VQX3TelecommuterNotificationView : public VQX3UniversalNotificationView {
public:
    explicit VQX3TelecommuterNotificationView(std::shared_ptr<VQX3CallsSession> session, QWidget* parent = nullptr);
    void configureWithUserNotification(const VQX3UserNotificationPtr& notification) override;
    // Fills the view from the notification: the same as configureWithUserNotification.
    void setUserNotification(const VQX3UserNotificationPtr& notification) {
        configureWithUserNotification(notification);
    }
    // The sentence laid out in a width: wrapped to at most two lines, the second cut
    // with an ellipsis when the rest does not fit.
    static QString twoLineText(const QString& text, const QFont& font, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSentence();
    QString m_sentence;
};
