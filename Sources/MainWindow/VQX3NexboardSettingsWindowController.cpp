/*
 * Puts the options list and the calendar filters into one popover as two pages and switches
 * between them. The options list asks for the filters through shouldShowCalendarFiltersView; the
 * filters' back button and a closing by the user both lead to showOptionsList. Each switch sets
 * the stack's current page first and then fits the popover's height to that page.
 */
#include "VQX3NexboardSettingsWindowController.h"

#include "VQX3MainWindowHosts.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"

#include <QMetaMethod>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Passes a closing by the user on to the controller. The popover is handed a shared pointer to
// this object, which could therefore outlast the controller; m_owner is then null and the call is
// dropped.
class VQX3NexboardSettingsWindowController::PopoverDelegate : public VQX3PopoverDelegate {
public:
    explicit PopoverDelegate(VQX3NexboardSettingsWindowController* owner) : m_owner(owner) {}
    void popoverDidCloseByUserInteraction(VQX3Popover*) override {
        if (m_owner) {
            m_owner->popoverDidCloseByUserInteraction();
        }
    }

private:
    QPointer<VQX3NexboardSettingsWindowController> m_owner;
};

VQX3NexboardSettingsWindowController::VQX3NexboardSettingsWindowController(
    std::shared_ptr<VQX3MainWindowSession> session, VQX3NexboardSettingsWindowControllerDelegate* delegate)
    : m_delegate(delegate) {
    m_settingsViewController = new VQX3NexboardSettingsViewController(std::move(session), this);
    // The calendar filters come from the meetings screens: their own back button, shown
    // here, leads back to the list, and they grow with the popover.
    if (VQX3MainWindowHosts::hasViewFactory(CalendarFiltersClassName)) {
        auto* filters = new QWidget;
        filters->setObjectName(VQX3AutomationNexboardCalendarFiltersIdentifier);
        auto* column = new QVBoxLayout(filters);
        column->setContentsMargins(0, 0, 0, 0);
        // The view is known here by its class name alone, so the calls below find its methods by
        // name at run time. Renaming one of them would still compile, but the call would fail.
        QWidget* view = VQX3MainWindowHosts::makeView(CalendarFiltersClassName, filters);
        if (view) {
            QMetaObject::invokeMethod(view, "setBackButtonHidden", Q_ARG(bool, false));
            QMetaObject::invokeMethod(view, "setRemoveScrollViewHeightConstraint", Q_ARG(bool, true));
            const QMetaObject* meta = view->metaObject();
            // The index is -1 when the view declares no such signal, and the connection is left
            // out. The receiving method is looked up by name too, which works because
            // showOptionsList is Q_INVOKABLE.
            const int back = meta->indexOfSignal("backButtonClicked()");
            if (back >= 0) {
                connect(view, meta->method(back), this,
                        staticMetaObject.method(staticMetaObject.indexOfMethod("showOptionsList()")));
            }
            column->addWidget(view);
        }
        m_calendarFilterView = view;
        m_calendarsFilterViewController = filters;
    }
    m_popoverWindow = new VQX3ToggledPopover(VQX3Popover::FullSizeContentViewStyleMask | 1);
    m_popoverWindow->setObjectName(VQX3AutomationNexboardSettingsPopoverIdentifier);
    m_popoverWindow->setAccessibleName(
        VQX3LocalizedString("VQX3MainWindowController.tabBar.nexboardOptions", "Nexboard options"));
    m_popoverWindow->setArrowHeight(0);
    m_popoverWindow->setArrowWidth(0);
    m_popoverWindow->setArrowBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_popoverWindow->setHasShadow(true);
    m_popoverWindow->setEdgeMask(5);
    m_popoverWindow->setDefaultEdge(1);
    m_popoverWindow->setVerticalOffset(-10);
    m_popoverWindow->setShowAndHideAnimated(true);
    m_popoverWindow->setClosesWhenResignsKey(true);
    m_popoverWindow->setClosesWhenAnyWindowDisappears(true);
    m_popoverDelegate = std::make_shared<PopoverDelegate>(this);
    m_popoverWindow->setPopoverDelegate(m_popoverDelegate);
    // One content, so that switching keeps both.
    m_content = new QStackedWidget;
    // The first page added to a QStackedWidget becomes its current one, so the popover starts on
    // the options list. The stack also becomes the parent of both pages.
    m_content->addWidget(m_settingsViewController);
    if (m_calendarsFilterViewController) {
        m_content->addWidget(m_calendarsFilterViewController);
    }
    m_popoverWindow->setSubViewController(m_content);
}

// The popover is made without a parent, so it is deleted here. If it is already gone, data() is
// null and the delete does nothing.
VQX3NexboardSettingsWindowController::~VQX3NexboardSettingsWindowController() { delete m_popoverWindow.data(); }

void VQX3NexboardSettingsWindowController::showWindowRelativeToRect(const QRectF& rect, QWidget* view) {
    m_popoverWindow->showRelativeToRect(rect, view);
}

void VQX3NexboardSettingsWindowController::showCalendarFilter() {
    if (m_calendarsFilterViewController) {
        // The calendars may have changed since the last showing.
        if (m_calendarFilterView) {
            // In the same thread this call runs at once, before sizeHint is read below, so the
            // height is taken after the update.
            QMetaObject::invokeMethod(m_calendarFilterView, "updateMeetingsFilterTable");
        }
        m_content->setCurrentWidget(m_calendarsFilterViewController);
        m_popoverWindow->adjustContentHeight(m_calendarsFilterViewController->sizeHint().height(), false);
    }
}

void VQX3NexboardSettingsWindowController::showOptionsList() {
    if (m_settingsViewController) {
        m_content->setCurrentWidget(m_settingsViewController);
        m_popoverWindow->adjustContentHeight(m_settingsViewController->sizeHint().height(), false);
    }
}

void VQX3NexboardSettingsWindowController::close() {
    if (m_popoverWindow && m_popoverWindow->isVisible()) {
        m_popoverWindow->closePopover();
    }
}

bool VQX3NexboardSettingsWindowController::isVisible() const { return m_popoverWindow && m_popoverWindow->isVisible(); }

void VQX3NexboardSettingsWindowController::shouldShowCalendarFiltersView() { showCalendarFilter(); }

void VQX3NexboardSettingsWindowController::popoverDidCloseByUserInteraction() {
    // The list comes back before the delegate hears of the closing, so the next showing does not
    // start on filters left open.
    showOptionsList();
    if (m_delegate) {
        m_delegate->settingsWindowControllerDidClose(this);
    }
}
