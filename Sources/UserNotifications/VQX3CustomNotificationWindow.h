#pragma once

#include "VQX3NotificationProtocols.h"

#include <QWidget>

#include <memory>

class VQX3UserNotificationManager;

inline const QString VQX3AutomationCustomNotificationScrollViewIdentifier =
    QStringLiteral("VQX3AutomationCustomNotificationScrollViewIdentifier");
inline const QString VQX3AutomationCustomNotificationWindowIdentifier =
    QStringLiteral("VQX3AutomationCustomNotificationWindowIdentifier");

class QScrollArea;
class VQX3CustomScreenNotificationDataProvider;
class VQX3NotificationTableView;

// The borderless, floating window at the top right of the first screen with the
// device, feature, voicemail, desk-phone, connection, follower-request and
// telecommuter rows. It grows downward with its rows up to half the screen (then
// scrolls), and it never takes the focus.
class VQX3CustomNotificationWindow : public QWidget, public VQX3CustomScreenNotificationDataProviderDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CustomNotificationWindow");

    explicit VQX3CustomNotificationWindow(const std::shared_ptr<VQX3UserNotificationManager> manager);
    ~VQX3CustomNotificationWindow() override;

    QRect computeWindowFrame() const;
    void refreshWindowFrame();
    void resizeNotificationWindowToHeight(double height) override;

    VQX3NotificationTableView* tableView() const { return m_tableView; }
    QScrollArea* scrollView() const { return m_scrollView; }
    VQX3CustomScreenNotificationDataProvider* dataProvider() const { return m_dataProvider.get(); }
    bool hasRows() const { return m_rowsHeight > 0; }
    void setAllowedOnScreen(bool allowed);

private:
    void updateVisibility();

    QScrollArea* m_scrollView;
    VQX3NotificationTableView* m_tableView;
    std::unique_ptr<VQX3CustomScreenNotificationDataProvider> m_dataProvider;
    int m_height = 0;
    double m_rowsHeight = 0;
    bool m_allowedOnScreen = false;
};
