#include "VQX3MenuEntries.h"

#include <QAction>
#include <QActionEvent>
#include <QMenu>
#include <QPointer>

namespace {

const char* const KeeperName = "vqx3HiddenEntriesKeeper";

class HiddenEntriesKeeper final : public QObject {
public:
    explicit HiddenEntriesKeeper(QMenu* menu) : QObject(menu), m_menu(menu) {
        setObjectName(QLatin1String(KeeperName));
        for (QAction* action : menu->actions()) {
            track(action, m_order.size());
        }
        menu->installEventFilter(this);
        sync();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_menu || m_syncing) {
            return false;
        }
        if (event->type() == QEvent::ActionAdded) {
            auto* added = static_cast<QActionEvent*>(event);
            // In front of the entry it was put before, or after every entry.
            qsizetype at = m_order.size();
            if (QAction* before = added->before()) {
                const qsizetype index = indexOf(before);
                at = index >= 0 ? index : at;
            }
            track(added->action(), at);
            if (!added->action()->isVisible()) {
                // Put in hidden: out again once the menu has taken it in.
                QPointer<HiddenEntriesKeeper> guard(this);
                QMetaObject::invokeMethod(
                    this,
                    [guard] {
                        if (guard) {
                            guard->sync();
                        }
                    },
                    Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::ActionRemoved) {
            // Taken out by its owner: no longer an entry of this menu, shown or not.
            untrack(static_cast<QActionEvent*>(event)->action());
        }
        return false;
    }

private:
    qsizetype indexOf(QAction* action) const {
        for (qsizetype i = 0; i < m_order.size(); ++i) {
            if (m_order[i] == action) {
                return i;
            }
        }
        return -1;
    }

    void track(QAction* action, qsizetype at) {
        if (!action || indexOf(action) >= 0) {
            return;
        }
        m_order.insert(at, action);
        connect(action, &QAction::visibleChanged, this, [this] { sync(); });
        connect(action, &QObject::destroyed, this, [this] { purge(); });
        if (QMenu* submenu = action->menu()) {
            VQX3MenuEntries::keepHiddenEntriesOut(submenu);
        }
    }

    void untrack(QAction* action) {
        const qsizetype index = indexOf(action);
        if (index >= 0) {
            m_order.removeAt(index);
            disconnect(action, nullptr, this, nullptr);
        }
    }

    void purge() {
        m_order.removeIf([](const QPointer<QAction>& action) { return action.isNull(); });
    }

    // Brings the menu's entries in line with the visibility of its actions, in their order.
    void sync() {
        if (!m_menu) {
            return;
        }
        purge();
        QList<QAction*> wanted;
        for (const QPointer<QAction>& action : std::as_const(m_order)) {
            if (action->isVisible()) {
                wanted << action.data();
            }
        }
        if (m_menu->actions() == wanted) {
            return;
        }
        m_syncing = true;
        for (const QPointer<QAction>& action : std::as_const(m_order)) {
            m_menu->removeAction(action);
        }
        m_menu->addActions(wanted);
        m_syncing = false;
    }

    QPointer<QMenu> m_menu;
    QList<QPointer<QAction>> m_order;
    bool m_syncing = false;
};

} // namespace

void VQX3MenuEntries::keepHiddenEntriesOut(QMenu* menu) {
    if (!menu || menu->findChild<HiddenEntriesKeeper*>(QLatin1String(KeeperName), Qt::FindDirectChildrenOnly)) {
        return;
    }
    new HiddenEntriesKeeper(menu);
}
