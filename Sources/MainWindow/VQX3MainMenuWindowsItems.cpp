/*
 * Keeps the open-windows list at the end of the Window menu. The menu itself is the record: an
 * entry carries its window as a guarded pointer in a dynamic property, and adding, retitling and
 * removing all find it by walking the menu's actions.
 */
#include "VQX3MainMenuController.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {
const char* const WindowProperty = "lorimelListedWindow";

QWidget* listedWindow(const QAction* item) { return item->property(WindowProperty).value<QPointer<QWidget>>().data(); }
} // namespace

QAction* VQX3MainMenuController::windowsItemForWindow(QWidget* window) const {
    if (!window || !m_windowMainMenuItem) {
        return nullptr;
    }
    for (QAction* item : m_windowMainMenuItem->actions()) {
        if (item->property(WindowProperty).isValid() && listedWindow(item) == window) {
            return item;
        }
    }
    return nullptr;
}

QAction* VQX3MainMenuController::addWindowsItem(QWidget* window, const QString& title) {
    if (!window || !m_windowMainMenuItem) {
        return nullptr;
    }
    if (QAction* listed = windowsItemForWindow(window)) {
        // Doubling the ampersand keeps Qt from taking it as a mnemonic mark: "R&D" is stored as
        // "R&&D" and shows as "R&D".
        listed->setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        return listed;
    }
    // Made with the first window entry and kept after the last one goes, so later windows reuse
    // it.
    if (!m_separatorBeforeWindowsItems) {
        m_separatorBeforeWindowsItems = m_windowMainMenuItem->addSeparator();
        m_separatorBeforeWindowsItems->setObjectName(
            VQX3AutomationMainMenuWindowsItemSeparatorBeforeWindowsItemsIdentifier);
    }
    QAction* item = m_windowMainMenuItem->addAction(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setObjectName(VQX3AutomationMainMenuWindowsItemWindowsMenuItemIdentifier);
    item->setProperty(WindowProperty, QVariant::fromValue(QPointer<QWidget>(window)));
    QPointer<QWidget> target(window);
    connect(item, &QAction::triggered, this, [target] {
        if (!target) {
            return;
        }
        if (target->isMinimized()) {
            target->showNormal();
        }
        target->show();
        target->raise();
        target->activateWindow();
    });
    // A window that goes takes its entry with it.
    QPointer<QAction> entry(item);
    // The guard matters when removeWindowsItem() has already deleted the entry: the pointer is
    // then null, and deleting null does nothing.
    connect(window, &QObject::destroyed, this, [entry] { delete entry.data(); });
    return item;
}

void VQX3MainMenuController::removeWindowsItem(QWidget* window) { delete windowsItemForWindow(window); }
