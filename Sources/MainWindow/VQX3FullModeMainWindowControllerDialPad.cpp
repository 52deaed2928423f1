// The full client's transfer pad, the calls the dial pads place, add and transfer,
// and the keys that reach the main window.

#include "VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Hands the keys that reach the main window (none of its controls took them) to the
// controller.
class VQX3MainWindowKeyFilter : public QObject {
public:
    VQX3MainWindowKeyFilter(std::weak_ptr<VQX3MainWindowController> controller, QObject* parent)
        : QObject(parent), m_controller(std::move(controller)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || watched != parent()) {
            return false;
        }
        auto strong = std::static_pointer_cast<VQX3FullModeMainWindowController>(m_controller.lock());
        return strong && strong->keyDown(static_cast<const QKeyEvent&>(*event));
    }

private:
    std::weak_ptr<VQX3MainWindowController> m_controller;
};

} // namespace

void VQX3FullModeMainWindowController::installKeyHandler() {
    if (QWidget* window = mainWindow()) {
        window->installEventFilter(new VQX3MainWindowKeyFilter(weak_from_this(), window));
    }
}

QVariantList VQX3FullModeMainWindowController::selectedContactsForStaging() const {
    QVariantList selected;
    auto manager = contactsManager();
    // The list's table: the list's view itself, or the first table inside it.
    QWidget* list = m_contactsListViewController;
    auto* table = qobject_cast<QAbstractItemView*>(list);
    if (!table && list) {
        table = list->findChild<QAbstractItemView*>();
    }
    if (!manager || !table || !table->selectionModel()) {
        return selected;
    }
    const QList<VQX3ContactPtr> contacts = manager->sortedContacts();
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    for (const int row : rows) {
        if (row >= 0 && row < contacts.size() && contacts.at(row)) {
            selected << QVariant::fromValue(contacts.at(row));
        }
    }
    return selected;
}

bool VQX3FullModeMainWindowController::keyDown(const QKeyEvent& event) {
    if (VQX3CallWindowServices::mainWindows().isPasscodePopoverVisible()) {
        return false;
    }
    // Tab and Shift+Tab move the focus on, as in every window.
    if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) {
        return false;
    }
    auto manager = stagingCallSessionManager();
    if (manager && manager->findActiveCallForDTFMTone()) {
        // During a call that takes tones only a character typed opens the pad for its
        // tone. Return, Escape and the other keys without one reach the window here also
        // after a field or an alert has used them (they go on to the parent); they do
        // nothing else, F3 and Return included.
        const QString typed = event.text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isSpace() && m_dialPad->dialPadButton()) {
            toggleMainWindowDialPadWithString(typed);
        }
        return true;
    }
    if (event.key() == Qt::Key_F3) {
        QWidget* dialBar = dialBarViewController();
        if (auto* search =
                dialBar ? dialBar->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier) : nullptr) {
            search->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        const QVariantList contacts = selectedContactsForStaging();
        if (!contacts.isEmpty()) {
            if (m_stagingArea->isConferenceStagingAreaVisible()) {
                m_stagingArea->stagingAreaViewController()->addParticipantsToStagingArea(contacts);
            } else {
                m_stagingArea->toggleConferenceStagingArea(true, contacts, QUrl());
            }
        }
        return true;
    }
    return true; // not handled, and not passed on
}
