#pragma once

#include "VQX3NotificationProtocols.h"

#include <QWidget>

#include <memory>

class VQX3UserNotificationManager;

inline const QString VQX3AutomationUserNotificationsWindowIdentifier =
    QStringLiteral("VQX3AutomationUserNotificationsWindowIdentifier");

class VQX3NotificationTableView;
class VQX3UserNotificationDataProvider;

// The borderless, floating window at the bottom right of the first screen with the
// incoming calls, pickup alerts and conference capability messages. It grows upward
// with its rows up to half the screen. It shows without taking the focus; an incoming
// call's card takes it while the program is in use (VQX3IncomingCallNotificationView).
class VQX3UserNotificationsWindow : public QWidget, public VQX3UserNotificationDataProviderDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserNotificationsWindow");

    explicit VQX3UserNotificationsWindow(const std::shared_ptr<VQX3UserNotificationManager> manager);
    ~VQX3UserNotificationsWindow() override;

    QRect computeWindowFrame() const;
    void refreshWindowFrame();
    void resizeNotificationWindowToHeight(double height) override;

    VQX3NotificationTableView* tableView() const { return m_tableView; }
    VQX3UserNotificationDataProvider* dataProvider() const { return m_dataProvider.get(); }
    // Whether the window shows once its controller has shown it: only while it has rows.
    bool hasRows() const { return m_rowsHeight > 0; }
    void setAllowedOnScreen(bool allowed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateVisibility();

    VQX3NotificationTableView* m_tableView;
    std::unique_ptr<VQX3UserNotificationDataProvider> m_dataProvider;
    int m_height = 0;
    double m_rowsHeight = 0;
    bool m_allowedOnScreen = false;
};
