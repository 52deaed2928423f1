#pragma once

#include "VQX3NotificationProtocols.h"

#include <QColor>
#include <QWidget>

#include <functional>

inline const QString VQX3AutomationNotificationCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationNotificationCloseButtonIdentifier");

class QLabel;
class QPushButton;

// The base of every row of the notification windows: the shown notification, the
// delegate that discards it, and the row's card (background and border colours).
class VQX3AbstractNotificationView : public QWidget {
public:
    explicit VQX3AbstractNotificationView(QWidget* parent = nullptr);

    VQX3AbstractNotificationControlDelegate* delegate() const { return m_delegate; }
    void setDelegate(VQX3AbstractNotificationControlDelegate* delegate) { m_delegate = delegate; }
    VQX3UserNotificationPtr userNotification() const { return m_userNotification; }
    // Stores the notification; each kind of row then fills itself.
    virtual void configureWithUserNotification(const VQX3UserNotificationPtr& notification);

    // Asks the delegate to discard this row's notification.
    void closeAction();

    // Width of the card's border line; 0 draws no border.
    double borderWidth() const { return m_borderWidth; }

protected:
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    void setBorderWidth(double width) {
        m_borderWidth = width;
        update();
    }
    void paintEvent(QPaintEvent* event) override;
    void setCardColors(const QString& borderKey, const QString& backgroundKey);
    // A label in the row's text font and colour.
    QLabel* makeTextLabel(const QString& objectName, const QString& colorKey);
    QPushButton* makeButton(const QString& objectName, const QString& title, const QString& accessibleName);
    // The close button; its click runs the action, the row's discarding by default.
    QPushButton* makeCloseButton();
    QPushButton* makeCloseButton(std::function<void()> action);
    // The button's picture left of its title, and its own picture under the pointer.
    static void setButtonImages(QPushButton* button, const QString& normalName, const QString& hoverName);

private:
    VQX3AbstractNotificationControlDelegate* m_delegate = nullptr;
    VQX3UserNotificationPtr m_userNotification;
    QColor m_border;
    QColor m_background;
    double m_cornerRadius = 6;
    double m_borderWidth = 1;
};
