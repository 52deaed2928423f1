#include "VQX3MainWindowDialBar.h"

#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowServices.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3NavigationController.h"

#include <QMetaObject>
#include <QWidget>

void VQX3MainWindowDialBar::makeDialBarViewController() {
    m_dialBarViewController = VQX3MainWindowHosts::makeView(QStringLiteral("VQX3DialBarViewController"), nullptr);
}

void VQX3MainWindowDialBar::updateDialBarViewController(VQX3NavigationController* navigation) {
    if (!navigation) {
        return;
    }
    const VQXLApplicationMode mode = VQX3MainWindowServices::applicationMode(*m_session);
    const bool dialBar = mode == VQXLApplicationMode::Full || (mode == VQXLApplicationMode::NamedMeetingOnly &&
                                                               VQX3MainWindowServices::cloudAccountExists(*m_session));
    navigation->setDialBarViewController(dialBar ? m_dialBarViewController : nullptr);
}

void VQX3MainWindowDialBar::cancelDialBarSearch() {
    // The dial bar is the call controls' view, made for this window by its library.
    if (m_dialBarViewController && m_dialBarViewController->metaObject()->indexOfMethod("cancelSearch()") >= 0) {
        QMetaObject::invokeMethod(m_dialBarViewController, "cancelSearch");
    }
}

void VQX3MainWindowDialBar::updateDialBarButtons(bool filterButtonVisible, bool addButtonVisible) {
    if (m_dialBarViewController && m_dialBarViewController->metaObject()->indexOfMethod(
                                       "updateButtonsVisibilityWithFilterButtonVisible(bool,bool)") >= 0) {
        QMetaObject::invokeMethod(m_dialBarViewController, "updateButtonsVisibilityWithFilterButtonVisible",
                                  Q_ARG(bool, filterButtonVisible), Q_ARG(bool, addButtonVisible));
    }
}
