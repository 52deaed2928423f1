#pragma once

#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MainWindow/VQX3NexboardSectionFooterButton.h"
#include "Sources/MainWindow/VQX3NexboardSectionHeaderView.h"
#include "Sources/MainWindow/VQX3NexboardSections.h"

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

inline const QString VQX3AutomationNexboardColumnIdentifier = QStringLiteral("VQX3AutomationNexboardColumnIdentifier");
inline const QString VQX3AutomationNexboardScrollViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardScrollViewIdentifier");
inline const QString VQX3AutomationNexboardViewIdentifier = QStringLiteral("VQX3AutomationNexboardViewIdentifier");

class QScrollArea;
class QVBoxLayout;

// What the dashboard asks of the main window.
class VQX3NexboardViewControllerDelegate {
public:
    virtual ~VQX3NexboardViewControllerDelegate() = default;
    virtual void switchToCalendarTab() = 0;
    virtual void switchToMessagingTab() = 0;
    virtual void switchToCallLogsTab() = 0;
    virtual void showNexboardCalendarFilter() = 0;
    virtual void nexboardViewControllerDidOpenCallLogDetails() = 0;
};

class VQX3MainWindowSession;

// The home screen: one scrolling column with a section for each shown section of the
// signed-in user's layout, in the layout's order. It rebuilds when a layout is saved
// elsewhere, when a new configuration arrives and when the cloud account connects or
// goes; its own calendar-scope saves only refresh it.
class VQX3NexboardViewController : public VQX3NavigatingViewController, public VQX3NexboardSectionHost {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardViewController");
    static constexpr int HeaderHeight = 38;
    static constexpr int ContentRowHeight = 30;

    // The session (non-null) answers the user whose layout the dashboard shows.
    VQX3NexboardViewController(std::shared_ptr<VQX3MainWindowSession> session,
                               VQX3NexboardViewControllerDelegate* delegate, void* callLogDetailsDelegate,
                               QWidget* parent = nullptr);
    ~VQX3NexboardViewController() override;

    VQX3NexboardSettingsModelPtr settingsModel() const { return m_settingsModel; }
    // The shown sections, in order (their section models), and their views (each its
    // header, rows and footer; none for a section whose library gives no rows).
    QList<VQX3NexboardSectionModelPtr> shownSections() const;
    QList<QWidget*> sectionViews() const;
    QScrollArea* scrollView() const { return m_scrollView; }
    // How often the sections were built (tests tell a rebuild from a refresh).
    int buildCount() const { return m_buildCount; }
    void updateModelAndTableView();

    // --- VQX3NexboardSectionHost -------------------------------------------------------
    void calendarScopeDidChange() override;
    void shouldSwitchToTabForSectionType(qint64 sectionType) override;
    void shouldPushViewController(QWidget* screen) override;
    void shouldOpenCalendarFilter() override;
    void sectionDidOpenCallLogDetails() override;

private:
    void nexboardSettingsDidChangeNotification(const Notification& notification);

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    VQX3NexboardViewControllerDelegate* m_delegate = nullptr;
    VQX3NexboardSettingsModelPtr m_settingsModel;
    QList<VQX3NexboardSectionModelPtr> m_shownSections;
    QList<QPointer<QWidget>> m_sectionViews;
    QScrollArea* m_scrollView = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    std::vector<ObserverToken> m_observers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_buildCount = 0;
};
