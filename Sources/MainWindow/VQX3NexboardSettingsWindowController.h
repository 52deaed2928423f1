#pragma once

#include "Sources/MainWindow/VQX3NexboardSettingsViewController.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>

inline const QString VQX3AutomationNexboardCalendarFiltersBackButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarFiltersBackButtonIdentifier");
inline const QString VQX3AutomationNexboardSettingsPopoverIdentifier =
    QStringLiteral("VQX3AutomationNexboardSettingsPopoverIdentifier");
inline const QString VQX3AutomationNexboardCalendarFiltersIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarFiltersIdentifier");

class VQX3NexboardSettingsWindowController;
class QStackedWidget;

class VQX3NexboardSettingsWindowControllerDelegate {
public:
    virtual ~VQX3NexboardSettingsWindowControllerDelegate() = default;
    virtual void settingsWindowControllerDidClose(VQX3NexboardSettingsWindowController* controller) = 0;
};

class VQX3MainWindowSession;

// The popover of the dashboard options, opened from the strip's tab button. Its content
// is the options list, or the calendar filters (when the meetings screens provide
// them) until their back button or the popover's closing brings the list back.
class VQX3NexboardSettingsWindowController : public QObject, public VQX3NexboardSettingsViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardSettingsWindowController");
    inline static const QString CalendarFiltersClassName = QStringLiteral("VQX3MeetingsCalendarFiltersViewController");

    // The session (non-null) is the options' (the layout, the preferences, the windows).
    VQX3NexboardSettingsWindowController(std::shared_ptr<VQX3MainWindowSession> session,
                                         VQX3NexboardSettingsWindowControllerDelegate* delegate);
    ~VQX3NexboardSettingsWindowController() override;

    void showWindowRelativeToRect(const QRectF& rect, QWidget* view);
    void showCalendarFilter();
    Q_INVOKABLE void showOptionsList();
    void close();
    bool isVisible() const;
    void shouldShowCalendarFiltersView() override;
    void popoverDidCloseByUserInteraction();

    VQX3NexboardSettingsViewController* settingsViewController() const { return m_settingsViewController; }
    QWidget* calendarsFilterViewController() const { return m_calendarsFilterViewController; }
    VQX3ToggledPopover* popoverWindow() const { return m_popoverWindow; }

private:
    class PopoverDelegate;
    VQX3NexboardSettingsWindowControllerDelegate* m_delegate = nullptr;
    QPointer<VQX3NexboardSettingsViewController> m_settingsViewController;
    QPointer<QWidget> m_calendarsFilterViewController;
    QPointer<QWidget> m_calendarFilterView;
    QPointer<QStackedWidget> m_content;
    QPointer<VQX3ToggledPopover> m_popoverWindow;
    std::shared_ptr<PopoverDelegate> m_popoverDelegate;
};
